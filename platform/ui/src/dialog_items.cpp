// The dialog item calls: a dialog's controls by id, their text, numbers and check states.
#include <string>

#include "window_system.h"

using namespace platform::ui::detail;

// Looks only at the dialog's direct children and returns the first whose id matches. An unknown
// dialog or id gives nullptr.
HWND GetDlgItem(HWND dialog, int id) {
    auto w = Find(dialog);
    if (!w) {
        return nullptr;
    }
    std::lock_guard lock(TableMutex());
    for (HWND child : w->children) {
        auto c = Find(child);
        if (c && c->id == id) {
            return child;
        }
    }
    return nullptr;
}

// An unknown window gives 0.
int GetDlgCtrlID(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w) {
        return 0;
    }
    std::lock_guard lock(TableMutex());
    return w->id;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}

// A missing id passes nullptr on to SetWindowTextA.
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), buffer, size));
}
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
    return static_cast<UINT>(GetWindowTextW(GetDlgItem(dialog, id), buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The signed form reads the same bits as an int, so 0xFFFFFFFF is written as "-1".
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

// Accepts optional blanks, an optional minus when signed, decimal digits and trailing blanks,
// nothing else. "  -12 " gives 0xFFFFFFF4 with translated TRUE. "12a", an empty text or a missing
// control give 0 with translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) {
        *translated = FALSE;
    }
    char buffer[64] = {};
    if (!GetDlgItem(dialog, id)) {
        return 0;
    }
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    const char* p = buffer;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return 0;
    }
    unsigned long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Checked after each digit, so the 64-bit value never overflows. Signed input may reach
        // 0x80000000 here, which only "-2147483648" keeps; without a minus, the test below refuses
        // it.
        if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) {
            return 0;  // out of range: not translated
        }
        ++p;
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p != '\0' || (isSigned && !negative && value > 0x7FFFFFFFull)) {
        return 0;
    }
    if (translated) {
        *translated = TRUE;
    }
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        return FALSE;
    }
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    // Every id in the range is set, including ids with no control, which CheckDlgButton skips. The
    // result is always TRUE.
    for (int id = firstId; id <= lastId; ++id) {
        CheckDlgButton(dialog, id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}
