// The basic Windows types, handles and error codes that product code is written against.
//
// Wide text is UTF-16: WCHAR is char16_t (wchar_t is 32 bits here), so L"" literals are written u"".
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using BOOLEAN = BYTE;
using CHAR = char;
using WCHAR = char16_t;
using TCHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using HRESULT = LONG;

#ifndef TRUE
// Each is defined only when no earlier header has done so, so an existing TRUE or FALSE keeps its
// value.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are opaque pointers to distinct incomplete types, so they cannot be mixed up.
#define DERO_DECLARE_HANDLE(name) \
    struct name##__;              \
    using name = name##__*
// Each use declares its own incomplete struct, so passing an HKEY where an HWND is wanted fails to
// compile; HMODULE below is only an alias and mixes freely with HINSTANCE.
DERO_DECLARE_HANDLE(HWND);
DERO_DECLARE_HANDLE(HKEY);
DERO_DECLARE_HANDLE(HINSTANCE);
DERO_DECLARE_HANDLE(HMENU);
DERO_DECLARE_HANDLE(HICON);
DERO_DECLARE_HANDLE(HFONT);
DERO_DECLARE_HANDLE(HBITMAP);
DERO_DECLARE_HANDLE(HDC);
#undef DERO_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HANDLE = void*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using COLORREF = DWORD;

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    // The low half comes first; the full count is dwHighDateTime * 2^32 + dwLowDateTime, e.g. high
    // 1 and low 5 give 4294967301 intervals.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;
using LPFILETIME = FILETIME*;

// A 64-bit value is set through QuadPart and read back as two DWORD halves; u.LowPart lines up
// with the low bits of QuadPart only on little-endian targets, because LowPart is declared first.
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        // Signed, unlike ULARGE_INTEGER's, so the sign of QuadPart sits in HighPart.
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// A handle with every bit set, distinct from nullptr, so a test against nullptr does not catch it.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Win32 error codes (GetLastError, registry results).
constexpr LONG ERROR_SUCCESS = 0;
// The codes carry Win32's numbers and are listed out of numeric order, so a new one needs a search
// of the whole list for clashes.
constexpr LONG ERROR_INVALID_FUNCTION = 1;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_WRITE_PROTECT = 19;
constexpr LONG ERROR_NOT_READY = 21;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_READ_FAULT = 30;
constexpr LONG ERROR_SHARING_VIOLATION = 32;
constexpr LONG ERROR_HANDLE_EOF = 38;
constexpr LONG ERROR_NOT_SUPPORTED = 50;
constexpr LONG ERROR_FILE_EXISTS = 80;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr LONG ERROR_NEGATIVE_SEEK = 131;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_INVALID_NAME = 123;
constexpr LONG ERROR_DIR_NOT_EMPTY = 145;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_CANCELLED = 1223;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_NO_MORE_FILES = 18;
constexpr LONG ERROR_NOT_SAME_DEVICE = 17;
constexpr LONG ERROR_BAD_NETPATH = 53;
constexpr LONG ERROR_MOD_NOT_FOUND = 126;
constexpr LONG ERROR_DIRECTORY = 267;
constexpr LONG ERROR_NOACCESS = 998;
constexpr LONG ERROR_BADDB = 1009;

constexpr HRESULT S_OK = 0;
// Still a success: SUCCEEDED tests only the sign, so 1 passes, while code that compares with S_OK
// sees a different answer.
constexpr HRESULT S_FALSE = 1;
// Casting the unsigned literal keeps its top bit set, making the LONG negative, so FAILED(E_FAIL)
// is true; the same holds for the two below.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// Example: LOWORD(0x12345678) is 0x5678 and HIWORD(0x12345678) is 0x1234; a negative LPARAM such
// as -1 gives 0xFFFF for both.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
// a fills the low word and b the high one, each cut to 16 bits first: MAKELONG(0x5678, 0x1234) is
// 0x12345678, and MAKELONG(0x15678, 1) still has low word 0x5678.
#define MAKELONG(a, b) \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// Red takes the low byte and blue the third, each cut to a byte first, so RGB(0x11, 0x22, 0x33) is
// 0x00332211.
#define RGB(r, g, b)                                                                               \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
