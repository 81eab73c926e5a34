// CWnd objects: attaching, subclassing, temporary wrappers, default handlers and menus.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/afx_controls.h"
#include "platform/ui/afx_menu.h"
#include "platform/ui/afx_wnd.h"
#include "platform/ui/icons.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_system.h"
#include "test_support.h"

namespace {

// Counts the WM_APP messages that reached OriginalProc; SetUp resets it so each test starts at
// zero.
int g_originalCalls = 0;

// Answers WM_APP with 7, so a test can tell from a result of 7 or 8 whether the original procedure
// ran alone or under the subclass.
LRESULT OriginalProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP) {
        ++g_originalCalls;
        return 7;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The function-local static registers the class only on the first call; each call then makes a new
// 10 by 10 top-level window that the caller must destroy.
HWND MakePlain() {
    static bool registered = [] {
        WNDCLASSA wc;
        wc.lpfnWndProc = &OriginalProc;
        wc.lpszClassName = "original";
        return RegisterClassA(&wc) != FALSE;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExA(0, "original", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Counts the WM_APP and WM_SIZE messages that reach its message map; destroyedFlag lets a test see
// that PostNcDestroy ran.
class CCounting : public CWnd {
public:
    int apps = 0;
    int sizes = 0;
    int deleted = 0;
    bool* destroyedFlag = nullptr;

protected:
    LRESULT OnApp(WPARAM, LPARAM) {
        ++apps;
        // Default passes the current message to the procedure that was there before subclassing.
        // With OriginalProc underneath, 7 comes back and this handler returns 8.
        return Default() + 1;  // the original procedure still answers underneath
    }
    void OnSize(UINT type, int cx, int cy) {
        ++sizes;
        CWnd::OnSize(type, cx, cy);
    }
    // Does not delete the object, because the tests keep CCounting on the stack; it only raises
    // the flag when one was given.
    void PostNcDestroy() override {
        if (destroyedFlag) {
            *destroyedFlag = true;
        }
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCounting, CWnd)
ON_MESSAGE(WM_APP, OnApp)
ON_WM_SIZE()
END_MESSAGE_MAP()

// An edit that lives while one cell is edited: it reports its text when it loses the focus,
// destroys its window and deletes itself.
class CCellEdit : public CWnd {
public:
    // Goes up in the constructor and down in the destructor, so a value of 0 after the edit ends
    // shows that delete this ran.
    static int alive;
    CCellEdit() { ++alive; }
    ~CCellEdit() override { --alive; }

protected:
    // The base handler runs first. The NMLVDISPINFO lives on the stack and points into text, which
    // is enough because SendMessage returns only after the parent has handled it. DestroyWindow
    // comes last because it leads to OnNcDestroy, which deletes this object; no member may be
    // touched afterwards.
    void OnKillFocus(CWnd* next) {
        CWnd::OnKillFocus(next);
        CString text;
        GetWindowText(text);
        NMLVDISPINFO info;
        info.hdr.hwndFrom = m_hWnd;
        // The control id given at creation (0x1234 in the test) goes into idFrom, which is what
        // CCellHost's ON_NOTIFY entry matches.
        info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        info.hdr.code = LVN_ENDLABELEDIT;
        info.item.pszText = const_cast<char*>(text.GetString());
        GetParent()->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        DestroyWindow();
    }
    // The base handler runs before delete this, so the window is already off the object. Only
    // heap-allocated CCellEdit objects may reach this handler.
    void OnNcDestroy() {
        CWnd::OnNcDestroy();
        delete this;
    }
    DECLARE_MESSAGE_MAP()
};
int CCellEdit::alive = 0;
BEGIN_MESSAGE_MAP(CCellEdit, CWnd)
ON_WM_KILLFOCUS()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

class CCellHost : public CWnd {
public:
    // Copies of the reported texts, because the pointer in the notice points into a CString that
    // dies with the edit's handler.
    std::vector<std::string> reported;

protected:
    void OnEndEdit(NMHDR* header, LRESULT*) {
        reported.push_back(reinterpret_cast<NMLVDISPINFO*>(header)->item.pszText);
    }
    DECLARE_MESSAGE_MAP()
};
// Only LVN_ENDLABELEDIT from control 0x1234 reaches OnEndEdit.
BEGIN_MESSAGE_MAP(CCellHost, CWnd)
ON_NOTIFY(LVN_ENDLABELEDIT, 0x1234, OnEndEdit)
END_MESSAGE_MAP()

// A flat owner-drawn button that lights up while the pointer is over it.
class CFlatButton : public CButton {
public:
    // Set on the first mouse move; nothing shown here clears it.
    bool hover = false;

    // Draws into a memory DC with a bitmap the size of the item, then copies the result onto the
    // target with one BitBlt. A hovered or pressed button is filled white and any other with the
    // button face colour. The raised frame is drawn only while the pointer hovers and the button
    // is not pressed.
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        CDC* target = CDC::FromHandle(item->hDC);
        CRect rect(item->rcItem);
        CDC memory;
        memory.CreateCompatibleDC(target);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(target, rect.Width(), rect.Height());
        memory.SelectObject(&bitmap);
        bool pressed = (item->itemState & ODS_SELECTED) != 0;
        memory.FillSolidRect(&rect, hover || pressed ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
        if (hover && !pressed) {
            memory.Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        }
        CString caption;
        GetWindowText(caption);
        memory.DrawText(caption, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        target->BitBlt(0, 0, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    }

protected:
    // Only the first move changes anything: it captures the pointer so later moves still reach the
    // button, and it invalidates the button so the pump repaints it in its hover look.
    void OnMouseMove(UINT flags, CPoint point) {
        if (!hover) {
            hover = true;
            SetCapture();
            Invalidate();
        }
        CButton::OnMouseMove(flags, point);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFlatButton, CButton)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

class AfxWndTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_originalCalls = 0;
    }
    // Base teardown runs first; after that every test must have left no live windows.
    void TearDown() override {
        UiTest::TearDown();
        EXPECT_EQ(platform::ui::LiveWindowCount(), 0);
    }
};

TEST_F(AfxWndTest, SubclassingChainsToTheOriginalAndUndoes) {
    HWND hwnd = MakePlain();
    CCounting wnd;
    ASSERT_TRUE(wnd.SubclassWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &wnd);
    CCounting second;
    // A window can belong to only one permanent object, so a second subclass of the same handle
    // fails.
    EXPECT_FALSE(second.SubclassWindow(hwnd));  // one object per window
    // 7 from OriginalProc plus 1 from OnApp.
    EXPECT_EQ(SendMessage(hwnd, WM_APP, 0, 0), 8);
    EXPECT_EQ(wnd.apps, 1);
    EXPECT_EQ(g_originalCalls, 1);
    // Resizing sends WM_SIZE through the message map.
    wnd.MoveWindow(0, 0, 20, 20);
    EXPECT_EQ(wnd.sizes, 1);

    // Unsubclassing returns the handle and puts the original procedure back, so WM_APP now gets 7
    // and OnApp's count stays at 1.
    EXPECT_EQ(wnd.UnsubclassWindow(), hwnd);
    EXPECT_EQ(SendMessage(hwnd, WM_APP, 0, 0), 7);
    EXPECT_EQ(wnd.apps, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);

    // A temporary wrapper answers for a window without an object and goes with the window.
    CWnd* temporary = CWnd::FromHandle(hwnd);
    // FromHandle hands back the same temporary object for the same handle until the window is
    // destroyed; after that it gives null.
    ASSERT_TRUE(temporary);
    EXPECT_EQ(temporary->m_hWnd, hwnd);
    EXPECT_EQ(CWnd::FromHandle(hwnd), temporary);
    DestroyWindow(hwnd);
    EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
}

TEST_F(AfxWndTest, DestructionDetachesAndAnObjectThatGoesFirstTakesItsWindow) {
    bool notified = false;
    {
        CCounting wnd;
        wnd.destroyedFlag = &notified;
        // Creating the window sends its creation messages through the map, and they include a
        // WM_SIZE.
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "w", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
        EXPECT_EQ(wnd.sizes, 1);  // the creation messages reached the map
        // DestroyWindow runs PostNcDestroy and clears m_hWnd before returning.
        EXPECT_TRUE(wnd.DestroyWindow());
        EXPECT_TRUE(notified);
        EXPECT_EQ(wnd.m_hWnd, nullptr);
    }
    HWND kept = nullptr;
    {
        CCounting wnd;
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "w", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
        // This object leaves scope while its window still exists; the check below expects the
        // destructor to have destroyed the window.
        kept = wnd.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(kept));
}

TEST_F(AfxWndTest, ASelfOwnedEditReportsOnceAndGoesAway) {
    CCellHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 200),
                              nullptr, 0));
    // The test never deletes edit; it is expected to delete itself from OnNcDestroy.
    auto* edit = new CCellEdit();
    ASSERT_TRUE(edit->CreateEx(WS_EX_CLIENTEDGE, "Edit", "old", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               CRect(10, 10, 80, 26), &host, 0x1234));
    HWND hwnd = edit->m_hWnd;
    edit->SetFocus();
    SendMessage(hwnd, EM_SETSEL, 0, -1);
    // Selects all of "old" and replaces it, so the text reported on kill focus is the new one.
    SendMessage(hwnd, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("新值"));
    // Moving the focus sends WM_KILLFOCUS to the edit, which reports, destroys its window and
    // deletes itself before SetFocus returns.
    host.SetFocus();  // a click elsewhere
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CCellEdit::alive, 0);
    EXPECT_EQ(host.reported, (std::vector<std::string>{"新值"}));
    host.DestroyWindow();
}

TEST_F(AfxWndTest, IconsComeFromTheModuleAndGoOnButtons) {
    HINSTANCE module = platform::ui::CreateResourceModule("icons");
    platform::ui::AddIcon(module, platform::ui::IconResource{215, 32, 32});
    // A null module means the current resource module, and the icons module is not current yet, so
    // the load fails and is logged.
    EXPECT_EQ(LoadImage(nullptr, MAKEINTRESOURCE(215), IMAGE_ICON, 16, 16, 0), nullptr);  // another module is current
    EXPECT_TRUE(Logged("icon 215 not found")) << Transcript();
    // For the scope's lifetime, the icons module is the one that null-module loads search.
    platform::ui::ResourceScope scope(module);
    // LoadImage scales to the 16 by 16 that was asked for, while LoadIcon below keeps the
    // resource's own 32 by 32.
    auto icon = static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(215), IMAGE_ICON, 16, 16, 0));
    platform::ui::IconInfo info;
    ASSERT_TRUE(platform::ui::GetIconInfo(icon, info));
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.id, 215u);
    HICON own = LoadIcon(nullptr, MAKEINTRESOURCE(215));
    ASSERT_TRUE(platform::ui::GetIconInfo(own, info));
    EXPECT_EQ(info.width, 32);

    HWND host = CreateWindowExA(0, "Static", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CButton button;
    ASSERT_TRUE(button.Create("保存", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 40, 20), CWnd::FromHandle(host), 203));
    // Only the button-type bits are replaced: GetButtonStyle reports BS_OWNERDRAW and WS_CHILD is
    // still set.
    button.SetButtonStyle(BS_OWNERDRAW);  // the other style bits stay
    EXPECT_EQ(button.GetButtonStyle(), static_cast<UINT>(BS_OWNERDRAW));
    EXPECT_TRUE(button.GetStyle() & WS_CHILD);
    // SetIcon returns the icon set before, and there was none.
    EXPECT_EQ(button.SetIcon(icon), nullptr);
    EXPECT_EQ(button.GetIcon(), icon);
    // Once destroyed, the handle no longer yields icon information.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(platform::ui::GetIconInfo(icon, info));
    DestroyWindow(host);
}

TEST_F(AfxWndTest, OwnerDrawnButtonsPaintWhenInvalidated) {
    CCellHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 200),
                              nullptr, 0));
    CFlatButton button;
    ASSERT_TRUE(button.Create("保存", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 30), &host, 203));
    // Nothing has been painted before the pointer moves over the button.
    EXPECT_TRUE(platform::ui::LastPaintOf(button.m_hWnd).empty());
    platform::ui::UiDriver driver(host.m_hWnd);
    // The first mouse move invalidates the button, and the driver's pump then paints it.
    driver.Hover(203);  // the pump paints what was invalidated
    auto lines = platform::ui::LastPaintOf(button.m_hWnd);
    ASSERT_FALSE(lines.empty());
    // The bitmap copy covers the item rectangle, 50 by 20 from CRect(10, 10, 60, 30), taken from
    // the memory DC's origin.
    EXPECT_EQ(lines[0], "copy 0 0 50 20 from 0 0");
    // The hover frame uses the white highlight and the a0a0a0 shadow reported as system colours.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  frame 0 0 50 20 ffffff a0a0a0"), lines.end());
    EXPECT_EQ(lines.back(), "  text 0 0 50 20 centre \"保存\"");
    EXPECT_EQ(GetCapture(), button.m_hWnd);
    // OnMouseMove left the pointer captured, so the capture is released before the host and button
    // are destroyed.
    ReleaseCapture();
    host.DestroyWindow();
}

TEST_F(AfxWndTest, MenusBuildFindAndOwnTheirPopups) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 32768, "打开");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 32772, "设置");
    // Inserting by position 1 puts the new entry between the first entry and the separator, giving
    // four entries with 32769 at position 1.
    menu.InsertMenu(1, MF_BYPOSITION | MF_STRING, 32769, "保存");
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_EQ(menu.GetMenuItemID(1), 32769u);
    CString text;
    menu.GetMenuString(32772, text, MF_BYCOMMAND);
    EXPECT_EQ(text, CString("设置"));
    // CheckMenuItem returns the state the entry had before.
    EXPECT_EQ(menu.CheckMenuItem(32768, MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 32768, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_TRUE(menu.DeleteMenu(32769, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuItemCount(), 3u);

    CMenu bar;
    bar.CreateMenu();
    // After Detach, the menu object no longer owns the popup, so only the bar is responsible for
    // destroying it.
    HMENU popup = menu.Detach();
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "文件");
    CMenu* sub = bar.GetSubMenu(0);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->m_hMenu, popup);
    // Position 5 is past the bar's single entry, so no sub-menu object is returned.
    EXPECT_EQ(bar.GetSubMenu(5), nullptr);
    // The sub-menu's object does not own the handle; the bar destroys both.
    bar.DestroyMenu();
    EXPECT_FALSE(IsMenu(popup));
}

}  // namespace
