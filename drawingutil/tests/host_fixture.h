// A working drawing with the host's runtime around it: a temporary machine root with a support
// folder, scripted answers for prompts and an empty command line.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/cad/file_search.h"
#include "platform/cad/prompts.h"
#include "platform/ui/answer_source.h"
#include "platform/win/root.h"
#include "testing/temp_folder.h"

#include "drawing_fixture.h"

// Each test built on this fixture gets its own temporary folder as the machine root, with a
// c/support folder under it that matches the support path set below.
class HostTest : public DrawingTest {
protected:
    // Order matters here: the folder must exist and the root must be set before the support path
    // is given, so that the path can name the folder under the new root.
    HostTest() {
        if (root_.empty())
            ADD_FAILURE() << "no temporary folder";
        std::filesystem::create_directories(root_ / "c" / "support");
        platform::win::SetRoot(root_.string());
        platform::cad::SetSupportPath({"C:\\support"});
        // The queue is kept so that Answer and Cancel can push scripted replies for the prompts
        // that read them.
        answers_ = platform::ui::UseAnswerQueue();
        platform::cad::ClearCommandLine();
    }
    // Undoes each global setting of the constructor so that a later test does not inherit the
    // support path, the answer driver or the root.
    ~HostTest() override {
        platform::cad::SetSupportPath({});
        platform::ui::SetAnswerDriver(nullptr);
        platform::win::SetRoot("");
    }

    std::filesystem::path SupportFolder() const { return root_ / "c" / "support"; }
    void Answer(const char* text) { answers_->Push(platform::ui::PromptAnswer(text)); }
    void Cancel() { answers_->Push(platform::ui::CancelAnswer(platform::ui::RequestKind::Prompt)); }
    static const std::string& CommandLine() { return platform::cad::CommandLineText(); }

private:
    dero::testing::TempFolder folder_{"drawingutil"};
    // root_ is initialised from folder_, which works only because folder_ is declared first:
    // members are initialised in declaration order.
    std::filesystem::path root_ = folder_.path();
    std::shared_ptr<platform::ui::AnswerQueue> answers_;
};
