// The editable grid driven as a person would: double clicks, typing, keys and choices, with a
// dialog around it so that the editors' notifications come back to the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gisexchange/grid_list.h"
#include "platform/ui/afx_dc.h"
#include "platform/ui/afx_dialog.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_driver.h"

namespace {

using gisexchange::CGridListCtrl;
using gisexchange::kCellComboId;
using gisexchange::kCellEditId;
using platform::ui::Control;
using platform::ui::ControlKind;
using platform::ui::UiDriver;

// The same id serves the template, SubclassDlgItem and every driver click.
constexpr int kListId = 200;
constexpr UINT kTemplateId = 901;

// Builds the resource module once per process through a static local, with a dialog of a
// report-style list and an OK button. Every test's SetUp reuses it. LVS_SHOWSELALWAYS keeps
// selected rows drawn as selected when focus sits in a cell editor.
HINSTANCE GridResources() {
    static HINSTANCE module = [] {
        HINSTANCE m = platform::ui::CreateResourceModule("grid");
        platform::ui::DialogTemplate t;
        t.id = kTemplateId;
        t.caption = "grid";
        t.cx = 300;
        t.cy = 160;
        t.style = WS_POPUP | WS_CAPTION;
        t.controls = {Control(kListId, ControlKind::ListView, "", 5, 5, 200, 120, LVS_REPORT | LVS_SHOWSELALWAYS),
                      Control(IDOK, ControlKind::PushButton, "确定", 220, 140, 50, 14)};
        platform::ui::AddDialog(m, t);
        return m;
    }();
    return module;
}

// The dialog the grid lives in. OnInitDialog attaches the grid to the template's list, then fills
// three columns and three rows. Column 1 reads "path" and column 2 "地形" in each row.
class CGridHost : public CDialog {
public:
    CGridListCtrl grid;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Subclassing routes the existing list's messages through CGridListCtrl. It must happen
        // before columns and rows are added through the grid.
        grid.SubclassDlgItem(kListId, this);
        grid.InsertColumn(0, "选择", LVCFMT_LEFT, 60);
        grid.InsertColumn(1, "路径", LVCFMT_LEFT, 80);
        grid.InsertColumn(2, "表类型", LVCFMT_LEFT, 70);
        for (const char* name : {"a.wt", "b.wt", "c.wt"}) {
            // Inserting at GetItemCount appends, so the rows get indices 0, 1 and 2 in order.
            const int row = grid.InsertItem(grid.GetItemCount(), name);
            grid.SetItemText(row, 1, "path");
            grid.SetItemText(row, 2, "地形");
        }
        // TRUE lets the dialog give the first control default focus.
        return TRUE;
    }
};

// SetUp switches resources so Create finds template 901, creates the host modelessly so the test
// keeps control, then aims the driver at the host window. TearDown destroys the window before
// restoring the previous resources.
class GridList : public ::testing::Test {
protected:
    void SetUp() override {
        answers_ = platform::ui::UseAnswerQueue();
        platform::ui::ClearTranscript();
        previous_ = platform::ui::CurrentResources();
        platform::ui::SetCurrentResources(GridResources());
        ASSERT_TRUE(host.Create(kTemplateId));
        host.ShowWindow(SW_SHOW);
        driver = std::make_unique<UiDriver>(host.GetSafeHwnd());
    }
    void TearDown() override {
        host.DestroyWindow();
        platform::ui::SetCurrentResources(previous_);
        platform::ui::SetAnswerDriver(nullptr);
    }
    // Reads the list itself, so it shows only what an editor has written back, not text still
    // pending in an open box.
    std::string Cell(int row, int column) { return static_cast<const char*>(host.grid.GetItemText(row, column)); }

    CGridHost host;
    std::unique_ptr<UiDriver> driver;

private:
    HINSTANCE previous_ = nullptr;
    std::shared_ptr<platform::ui::AnswerQueue> answers_;
};

TEST_F(GridList, EditBoxWritesOnEnterKeepsOnEscapeAndWidensOnlyToTheListEdge) {
    // The trailing true makes it a double click. The single click in the drawing test opens
    // nothing.
    ASSERT_TRUE(driver->ClickListCell(kListId, 1, 1, true));
    ASSERT_TRUE(driver->Exists(kCellEditId)) << "a double click on a cell opens an edit box";
    EXPECT_EQ(driver->Text(kCellEditId), "path");
    driver->SetText(kCellEditId, "d:\\新\\x.wt");
    // Enter writes the box's text into the cell and removes the box.
    ASSERT_TRUE(driver->PressKey(VK_RETURN));
    EXPECT_FALSE(driver->Exists(kCellEditId));
    EXPECT_EQ(Cell(1, 1), "d:\\新\\x.wt");

    ASSERT_TRUE(driver->ClickListCell(kListId, 1, 1, true));
    driver->SetText(kCellEditId, "thrown away");
    ASSERT_TRUE(driver->PressKey(VK_ESCAPE));
    EXPECT_FALSE(driver->Exists(kCellEditId));
    EXPECT_EQ(Cell(1, 1), "d:\\新\\x.wt") << "Escape keeps the old text";

    // A long text widens the box, but never past the list's right edge.
    ASSERT_TRUE(driver->ClickListCell(kListId, 0, 1, true));
    // The handle is kept to compare the box's rectangle before and after typing.
    HWND edit = driver->Item(kCellEditId);
    RECT before{}, list{};
    GetWindowRect(edit, &before);
    // 200 wide letters are far more than the column's 80 pixels can show.
    ASSERT_TRUE(driver->Type(kCellEditId, std::string(200, 'W')));
    RECT after{};
    GetWindowRect(edit, &after);
    GetWindowRect(host.grid.GetSafeHwnd(), &list);
    RECT client{};
    // The client rectangle starts at 0, so list.left + client.right gives the screen position of
    // the list's inner right edge, the limit the box must not pass.
    GetClientRect(host.grid.GetSafeHwnd(), &client);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_LE(after.right, list.left + client.right);

    // Ctrl+C and Ctrl+V act on the box: the pasted copy doubles its text.
    driver->SetText(kCellEditId, "ab");
    // 0 to -1 selects all of "ab" for the copy. The caret then goes to 2, the end, so the paste
    // appends and gives "abab".
    SendMessageA(edit, EM_SETSEL, 0, -1);
    ASSERT_TRUE(driver->PressKey('C', true));
    SendMessageA(edit, EM_SETSEL, 2, 2);
    ASSERT_TRUE(driver->PressKey('V', true));
    EXPECT_EQ(driver->Text(kCellEditId), "abab");
    ASSERT_TRUE(driver->PressKey(VK_RETURN));
    EXPECT_EQ(Cell(0, 1), "abab");
}

TEST_F(GridList, CurrentColumnStaysInsideAndReadOnlyKeepsTheFirstDeclaration) {
    // The first declaration for a column stays. The later 0 for column 0 is ignored, and unknown
    // columns always read as 0.
    host.grid.SetColumnReadOnly(0, 1);
    host.grid.SetColumnReadOnly(0, 0);
    host.grid.SetColumnReadOnly(7, 1);  // no such column: ignored
    host.grid.SetColumnReadOnly(-1, 1);
    EXPECT_EQ(host.grid.IsColumnReadOnly(0), 1);
    EXPECT_EQ(host.grid.IsColumnReadOnly(7), 0);
    EXPECT_EQ(host.grid.IsColumnReadOnly(-1), 0);

    // A double click on a read-only cell still makes its column current, though no editor opens.
    ASSERT_TRUE(driver->ClickListCell(kListId, 2, 0, true));
    EXPECT_FALSE(driver->Exists(gisexchange::kLabelEditId)) << "a read-only column opens no editor";
    EXPECT_EQ(host.grid.CurrentColumn(), 0);
    // Left at column 0 stays at 0. Three Rights from 0 stop at 2, the last column, and one Left
    // then gives 1.
    ASSERT_TRUE(driver->PressKey(VK_LEFT));
    EXPECT_EQ(host.grid.CurrentColumn(), 0);
    ASSERT_TRUE(driver->PressKey(VK_RIGHT));
    ASSERT_TRUE(driver->PressKey(VK_RIGHT));
    ASSERT_TRUE(driver->PressKey(VK_RIGHT));
    EXPECT_EQ(host.grid.CurrentColumn(), 2);
    ASSERT_TRUE(driver->PressKey(VK_LEFT));
    EXPECT_EQ(host.grid.CurrentColumn(), 1);
    // Column 1 is not read-only here, so Enter opens its edit box.
    ASSERT_TRUE(driver->PressKey(VK_RETURN));
    EXPECT_TRUE(driver->Exists(kCellEditId)) << "Enter edits the current cell";
}

TEST_F(GridList, ChoicesAreWrittenToEverySelectedRowUnlessCancelled) {
    // The first call for a column wins. "A;B;" splits at each semicolon, so the trailing separator
    // yields a third, empty entry.
    host.grid.SetColumnChoices(2, "A;B;");
    host.grid.SetColumnChoices(2, "X");
    host.grid.SetColumnChoices(3, "Y");  // no such column: ignored
    std::vector<std::string> choices;
    ASSERT_TRUE(host.grid.GetColumnChoices(2, choices));
    EXPECT_EQ(choices, (std::vector<std::string>{"A", "B", ""}));
    EXPECT_FALSE(host.grid.GetColumnChoices(3, choices));
    // Column 1 exists but has no choices, so the call fails as for a missing column.
    EXPECT_FALSE(host.grid.GetColumnChoices(1, choices));

    // Escape writes nothing.
    ASSERT_TRUE(driver->ClickListCell(kListId, 0, 2, true));
    ASSERT_TRUE(driver->Exists(kCellComboId));
    ASSERT_TRUE(driver->PressKey(VK_ESCAPE));
    // The combo's removal is checked only after pending messages have run.
    driver->Pump();
    EXPECT_FALSE(driver->Exists(kCellComboId));
    EXPECT_EQ(Cell(0, 2), "地形");

    // Closing the list with no choice writes nothing either.
    ASSERT_TRUE(driver->ClickListCell(kListId, 0, 2, true));
    ASSERT_TRUE(driver->Exists(kCellComboId));
    // Closing the dropped list with CB_SHOWDROPDOWN makes no selection, so nothing is written.
    SendMessageA(driver->Item(kCellComboId), CB_SHOWDROPDOWN, FALSE, 0);
    driver->Pump();
    EXPECT_FALSE(driver->Exists(kCellComboId));
    EXPECT_EQ(Cell(0, 2), "地形");

    // With rows 0 and 2 selected, the choice goes to both.
    host.grid.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    host.grid.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    host.grid.SetFocus();
    ASSERT_TRUE(driver->PressKey(VK_RETURN));
    ASSERT_TRUE(driver->Exists(kCellComboId));
    // Entry 1 is "B". It goes to rows 0 and 2, and row 1 keeps its old text.
    ASSERT_TRUE(driver->ChooseEntry(kCellComboId, 1));
    driver->Pump();
    EXPECT_FALSE(driver->Exists(kCellComboId));
    EXPECT_EQ(Cell(0, 2), "B");
    EXPECT_EQ(Cell(1, 2), "地形");
    EXPECT_EQ(Cell(2, 2), "B");
}

// A row drawn into a recording device context: grey read-only cells on unselected rows, the
// current cell marked on the selected one, long texts shortened.
TEST_F(GridList, RowsAreDrawnWithReadOnlyGreyAndTheCurrentCell) {
    // Column 1 becomes read-only, and row 0's column 2 gets a text far wider than its 70 pixels.
    host.grid.SetColumnReadOnly(1, 1);
    host.grid.SetItemText(0, 2, "a rather long text that cannot fit into seventy pixels");
    // Draws one row as the list would ask for it: the whole row's bounds, a full redraw, into a
    // memory context. It returns the recorded drawing calls, one per line.
    auto draw = [&](int row) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        DRAWITEMSTRUCT item;
        item.CtlType = 102;
        item.itemID = static_cast<UINT>(row);
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = host.grid.GetSafeHwnd();
        item.hDC = dc.GetSafeHdc();
        host.grid.GetItemRect(row, &item.rcItem, LVIR_BOUNDS);
        host.grid.DrawItem(&item);
        std::string all;
        for (const std::string& line : platform::ui::DrawingOf(dc.GetSafeHdc()))
            all += line + "\n";
        return all;
    };
    const std::string plain = draw(0);
    // Row 0 is unselected. Its read-only cell shows the grey fill, no cell is marked current, and
    // the long text ends in "..." and loses its tail.
    EXPECT_NE(plain.find(" e6e6e6\n"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("focus"), std::string::npos) << plain;
    EXPECT_NE(plain.find("...\""), std::string::npos) << plain;
    EXPECT_EQ(plain.find("seventy"), std::string::npos) << plain;

    // A single click selects row 1 and makes column 2 current.
    ASSERT_TRUE(driver->ClickListCell(kListId, 1, 2));
    const std::string selected = draw(1);
    // On the selected row the grey fill is absent. The current cell's fill is followed by the
    // focus mark, and the short text is drawn whole.
    EXPECT_EQ(selected.find(" e6e6e6\n"), std::string::npos) << "selected rows are not greyed: " << selected;
    EXPECT_NE(selected.find(" fc9896\nfocus"), std::string::npos) << selected;
    EXPECT_NE(selected.find("\"地形\""), std::string::npos) << selected;
}

// A text fits when margin plus width is below the limit: "abc" needs 6 + 12 = 18 < 19. Otherwise
// bytes go from the end until margin + 12 for "..." + rest < limit. For "abcdef" at 28 with margin
// 4, the rest must stay under 12, which leaves "ab".
TEST(GridListFitting, CutsWholeCharactersBeforeTheEllipsis) {
    // Every byte is 4 pixels wide.
    auto measure = [](std::string_view text) { return static_cast<int>(text.size()) * 4; };
    // Empty text returns empty even where the margin alone exceeds the width.
    EXPECT_EQ(gisexchange::FitTextToWidth("", 1, 6, measure), "");
    EXPECT_EQ(gisexchange::FitTextToWidth("abc", 19, 6, measure), "abc");
    // "abcd" needs 16 + 6 = 22: at 20 it loses its end until 6 + 12 + text < 20.
    EXPECT_EQ(gisexchange::FitTextToWidth("abcd", 20, 6, measure), "...");
    EXPECT_EQ(gisexchange::FitTextToWidth("abcdef", 29, 4, measure), "abcdef");
    EXPECT_EQ(gisexchange::FitTextToWidth("abcdef", 28, 4, measure), "ab...");
    // 乗 and 昇 end in bytes that look like "\" and "N"; they go whole or not at all. Cut byte by
    // byte, five bytes would fit here.
    const std::string gbk = "乗昇乗昇乗";
    // Each of these characters measures as two bytes, 8 pixels. The rest must stay under 21
    // pixels, so two whole characters, 16 pixels, fit. At 13 pixels below, only one fits.
    EXPECT_EQ(gisexchange::FitTextToWidth(gbk, 4 + 12 + 5 * 4 + 1, 4, measure), "乗昇...");
    EXPECT_EQ(gisexchange::FitTextToWidth(gbk, 4 + 12 + 3 * 4 + 1, 4, measure), "乗...");
}

}  // namespace
