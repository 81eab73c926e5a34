// Message maps in the framework's manner: a class lists the messages, command ids and
// notification codes it handles between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP; a message goes to
// the first matching entry of the most derived class, then of its bases, else to the default.
//
// Each entry holds a small function that unpacks the message parameters and calls the handler,
// so handlers keep the framework's signatures (OnSize(UINT, int, int), OnNotify(NMHDR*, LRESULT*)).
#pragma once

#include "platform/ui/afx_dc.h"
#include "platform/ui/common_controls.h"

// Message tables are built per class at compile time. BEGIN_MESSAGE_MAP defines GetMessageMap and
// GetThisMessageMap for a class and opens a static array of MessageMapEntry. Each ON_ macro then
// adds one row whose call function casts the CWnd to ThisClass, unpacks wParam and lParam into the
// handler's parameters and calls it. END_MESSAGE_MAP closes the array with an all-zero row and
// links the map to the base class's GetThisMessageMap, which forms the chain from derived to base
// maps that lookup follows.
class CWnd;

// Messages a parent reflects back to the control that sent them (WM_NOTIFY, WM_COMMAND,
// WM_DRAWITEM, WM_MEASUREITEM) are looked up as kReflectBase + message in the control's map.
constexpr UINT kReflectBase = 0xBC00;

// One table row holds the message and, for WM_COMMAND and WM_NOTIFY, a notification code plus a
// control-id range from firstId to lastId. A row with message 0 and a null call ends a table.
struct MessageMapEntry {
    UINT message = 0;
    UINT code = 0;  // notification code (WM_COMMAND, WM_NOTIFY)
    UINT firstId = 0;
    UINT lastId = 0;
    // Every body generated by DERO_MAP_ENTRY ends in return true, and result is zeroed before the
    // handler runs, so handlers that produce no value leave 0.
    bool (*call)(CWnd* self, WPARAM wParam, LPARAM lParam, LRESULT& result) = nullptr;
};

// base points at the base class's GetThisMessageMap function rather than at its map, so each
// class's map is a function-local static built on its first call.
struct MessageMap {
    const MessageMap* (*base)() = nullptr;
    const MessageMapEntry* entries = nullptr;
};

// The macro ends in private:, so members written after it in a class body are private.
// GetMessageMap is declared override, so the class must derive from one that declares it virtual.
#define DECLARE_MESSAGE_MAP()                           \
protected:                                              \
    static const ::MessageMap* GetThisMessageMap();     \
    const ::MessageMap* GetMessageMap() const override; \
                                                        \
private:

// Opens a function body and an array initializer that only END_MESSAGE_MAP closes, so only entry
// macros may stand between them. ThisClass and TheBaseClass are the names the entry lambdas and
// the closing base link use.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const ::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::MessageMap* theClass::GetThisMessageMap() {                                 \
        using ThisClass = theClass;                                                     \
        using TheBaseClass = baseClass;                                                 \
        static const ::MessageMapEntry entries[] = {
// The value-initialised row has message 0 and a null call and marks the end of the table. Both the
// array and map are statics, so they are built once.
#define END_MESSAGE_MAP()                                                     \
    ::MessageMapEntry {}                                                      \
    }                                                                         \
    ;                                                                         \
    static const ::MessageMap map{&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                              \
    }

// The lambda captures nothing, so it converts to the plain function pointer the row stores. The
// static_cast to ThisClass assumes the row is only ever called with an object of that class or a
// class derived from it. The (void) casts let bodies ignore any of the parameters without
// warnings.
#define DERO_MAP_ENTRY(msg, code, first, last, body)                                                     \
    ::MessageMapEntry{(msg), static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), \
                      [](CWnd* dero_self, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {       \
                          auto* self = static_cast<ThisClass*>(dero_self);                               \
                          (void)self;                                                                    \
                          (void)wParam;                                                                  \
                          (void)lParam;                                                                  \
                          result = 0;                                                                    \
                          body;                                                                          \
                          return true;                                                                   \
                      }},

// Messages, commands and notifications.
#define ON_MESSAGE(msg, fn) DERO_MAP_ENTRY(msg, 0, 0, 0, result = self->fn(wParam, lParam))
#define ON_COMMAND(id, fn) DERO_MAP_ENTRY(WM_COMMAND, 0, id, id, self->fn())
// The handler receives LOWORD(wParam); for wParam 0x00010069 that is 0x69, that is 105, with the
// high word holding the notification code dropped.
#define ON_COMMAND_RANGE(first, last, fn) DERO_MAP_ENTRY(WM_COMMAND, 0, first, last, self->fn(LOWORD(wParam)))
#define ON_CONTROL(code, id, fn) DERO_MAP_ENTRY(WM_COMMAND, code, id, id, self->fn())
#define ON_CONTROL_RANGE(code, first, last, fn) DERO_MAP_ENTRY(WM_COMMAND, code, first, last, self->fn(LOWORD(wParam)))
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
// lParam is read as the NMHDR record the sender filled, and the handler answers through &result,
// which starts at 0.
#define ON_NOTIFY(code, id, fn) \
    DERO_MAP_ENTRY(WM_NOTIFY, code, id, id, self->fn(reinterpret_cast<NMHDR*>(lParam), &result))
// Unlike ON_COMMAND_RANGE, the handler gets the whole wParam as the id, because WM_NOTIFY carries
// the control id there undivided.
#define ON_NOTIFY_RANGE(code, first, last, fn)   \
    DERO_MAP_ENTRY(WM_NOTIFY, code, first, last, \
                   self->fn(static_cast<UINT>(wParam), reinterpret_cast<NMHDR*>(lParam), &result))
// Reflected to the control itself; the handler sees the record its parent received.
#define ON_NOTIFY_REFLECT(code, fn) \
    DERO_MAP_ENTRY(kReflectBase + WM_NOTIFY, code, 0, 0xFFFF, self->fn(reinterpret_cast<NMHDR*>(lParam), &result))
// Reflected rows take the id range 0 to 0xFFFF, that is any control id. The key kReflectBase plus
// the message keeps them apart from the control's own WM_COMMAND and WM_NOTIFY rows.
#define ON_CONTROL_REFLECT(code, fn) DERO_MAP_ENTRY(kReflectBase + WM_COMMAND, code, 0, 0xFFFF, self->fn())
// Calls MeasureItem or DrawItem on the control itself with the record its parent received. These
// rows carry the id range 0 to 0.
#define ON_WM_MEASUREITEM_REFLECT()                        \
    DERO_MAP_ENTRY(kReflectBase + WM_MEASUREITEM, 0, 0, 0, \
                   self->MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)))
#define ON_WM_DRAWITEM_REFLECT() \
    DERO_MAP_ENTRY(kReflectBase + WM_DRAWITEM, 0, 0, 0, self->DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)))

// Window messages with their framework signatures.
#define ON_WM_CREATE() \
    DERO_MAP_ENTRY(WM_CREATE, 0, 0, 0, result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))
#define ON_WM_DESTROY() DERO_MAP_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy())
#define ON_WM_NCDESTROY() DERO_MAP_ENTRY(WM_NCDESTROY, 0, 0, 0, self->OnNcDestroy())
#define ON_WM_CLOSE() DERO_MAP_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose())
// LOWORD and HIWORD give the width and height as unsigned 16-bit values; an 800 by 600 client area
// arrives as lParam 0x02580320.
#define ON_WM_SIZE() \
    DERO_MAP_ENTRY(WM_SIZE, 0, 0, 0, self->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))
// GET_X_LPARAM and GET_Y_LPARAM keep the sign, unlike LOWORD in OnSize, so a window left of or
// above the origin gets negative coordinates.
#define ON_WM_MOVE() DERO_MAP_ENTRY(WM_MOVE, 0, 0, 0, self->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
#define ON_WM_TIMER() DERO_MAP_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(static_cast<UINT_PTR>(wParam)))
#define ON_WM_PAINT() DERO_MAP_ENTRY(WM_PAINT, 0, 0, 0, self->OnPaint())
// The handler gets a default-constructed CDC that lives only for this call, and its BOOL return
// becomes the message result.
#define ON_WM_ERASEBKGND() DERO_MAP_ENTRY(WM_ERASEBKGND, 0, 0, 0, CDC dc; result = self->OnEraseBkgnd(&dc))
#define ON_WM_SHOWWINDOW() \
    DERO_MAP_ENTRY(WM_SHOWWINDOW, 0, 0, 0, self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)))
// CPoint(lParam) is the explicit constructor, which splits lParam into signed client coordinates.
#define ON_WM_LBUTTONDOWN() \
    DERO_MAP_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, self->OnLButtonDown(static_cast<UINT>(wParam), CPoint(lParam)))
#define ON_WM_LBUTTONUP() \
    DERO_MAP_ENTRY(WM_LBUTTONUP, 0, 0, 0, self->OnLButtonUp(static_cast<UINT>(wParam), CPoint(lParam)))
#define ON_WM_LBUTTONDBLCLK() \
    DERO_MAP_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, self->OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(lParam)))
#define ON_WM_RBUTTONDOWN() \
    DERO_MAP_ENTRY(WM_RBUTTONDOWN, 0, 0, 0, self->OnRButtonDown(static_cast<UINT>(wParam), CPoint(lParam)))
#define ON_WM_MOUSEMOVE() \
    DERO_MAP_ENTRY(WM_MOUSEMOVE, 0, 0, 0, self->OnMouseMove(static_cast<UINT>(wParam), CPoint(lParam)))
// wParam holds the window that lost focus. It may be null, and FromHandle then yields null, so the
// handler must accept null.
#define ON_WM_SETFOCUS() \
    DERO_MAP_ENTRY(WM_SETFOCUS, 0, 0, 0, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_KILLFOCUS() \
    DERO_MAP_ENTRY(WM_KILLFOCUS, 0, 0, 0, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_CHAR() \
    DERO_MAP_ENTRY(WM_CHAR, 0, 0, 0, self->OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_KEYDOWN() \
    DERO_MAP_ENTRY(WM_KEYDOWN, 0, 0, 0, self->OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))
// lParam is the scroll bar control's handle, and the position from HIWORD(wParam) is limited to 16
// bits.
#define ON_WM_HSCROLL()                 \
    DERO_MAP_ENTRY(WM_HSCROLL, 0, 0, 0, \
                   self->OnHScroll(LOWORD(wParam), HIWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
#define ON_WM_VSCROLL()                 \
    DERO_MAP_ENTRY(WM_VSCROLL, 0, 0, 0, \
                   self->OnVScroll(LOWORD(wParam), HIWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
#define ON_WM_SYSCOMMAND() DERO_MAP_ENTRY(WM_SYSCOMMAND, 0, 0, 0, self->OnSysCommand(static_cast<UINT>(wParam), lParam))
#define ON_WM_CAPTURECHANGED() \
    DERO_MAP_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
// LOWORD(lParam) is the hit-test code and HIWORD the mouse message. The handler's BOOL becomes the
// result, telling the sender whether the cursor was set.
#define ON_WM_SETCURSOR()      \
    DERO_MAP_ENTRY(            \
        WM_SETCURSOR, 0, 0, 0, \
        result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_DRAWITEM()                 \
    DERO_MAP_ENTRY(WM_DRAWITEM, 0, 0, 0, \
                   self->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)))
// wParam holds the sending window's handle, and the handler's BOOL becomes the result returned to
// the sender.
#define ON_WM_COPYDATA()                                                                       \
    DERO_MAP_ENTRY(WM_COPYDATA, 0, 0, 0,                                                       \
                   result = self->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), \
                                             reinterpret_cast<COPYDATASTRUCT*>(lParam)))
#define ON_WM_WINDOWPOSCHANGED() \
    DERO_MAP_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)))
#define ON_WM_ENABLE() DERO_MAP_ENTRY(WM_ENABLE, 0, 0, 0, self->OnEnable(static_cast<BOOL>(wParam)))
// The code the handler returns goes back to the dialog manager as the message result.
#define ON_WM_GETDLGCODE() DERO_MAP_ENTRY(WM_GETDLGCODE, 0, 0, 0, result = self->OnGetDlgCode())
