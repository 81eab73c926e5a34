// The script and console drivers of the answer source.
//
// A script has one answer a line, in the order the requests come ('#' starts a comment):
//   box yes|no|ok|cancel|retry|ignore|abort|tryagain|continue
//   dialog [ID]: ACTION; ACTION...     (actions as UiDriver::Run takes them; none: leave it open)
//   open PATH [| PATH...]              save PATH            folder PATH     folder [ID]: ACTIONS
//   font FACE POINTS [bold] [italic]   color R G B          menu COMMAND-ID
//   prompt TEXT                        cancel [KIND]        (no kind: whatever comes next)
// Scripts are UTF-8; texts are handed on in GBK.
//
// setup's wizard is one dialog (its ID is that of its first page) whose pages' controls the
// actions name by these ids:
//   the sheet's buttons  12323 上一步, 12324 下一步, 12325 完成 (reads 开始 or 卸载 on the last page),
//                        2 取消, 9 帮助
//   welcome page 145     1017 the welcome text
//   agreement page 129   1001 the agreement, 1002 同意, 1003 不同意 (Next stays off until 同意)
//   settings page 131    100, 101... "安装 PRODUCT", one per product to install; 150, 151... "更新或卸载
//                        PRODUCT", one per installed copy; 1001 the install path; 1004 浏览...; 1007
//                        "安装环境不满足要求!" when there is no choice; 1012 the free disk space
//   progress page 130    1005 the status line, 1000 the progress bar, 1004 显示详细信息, 1011 the
//                        details list; once done 1008 增加到快速启动栏 and 1009 立即运行, 3037 更新 (run
//                        setup again); for an installed copy 3033 更新 (update it) beside 卸载
// An install of the first product, left when it is done:
//   dialog: check 1002; wait 100; click 12324; wait 100; click 100; click 12324; click 12325; until 2 完成; click 2
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/answer_source.h"

namespace platform::ui {

// Parses a whole script into a queue; on a line that does not parse, returns null and says
// which line and why.
std::shared_ptr<AnswerQueue> ParseAnswerScript(std::string_view utf8, std::string* error);

// Asks a person at a terminal: shows each request (a dialog with the texts of its windows) on
// the output and reads the answer from the input, in the script's words. For a dialog it reads
// actions until an empty line or "done". End of input cancels.
class ConsoleDriver : public AnswerDriver {
public:
    ConsoleDriver(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
    std::optional<Answer> Next(const Request& request) override;

private:
    std::istream& in_;
    std::ostream& out_;
};

}  // namespace platform::ui
