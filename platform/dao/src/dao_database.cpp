/*
 * Opening a database reads the whole file through the Windows file calls and hands the bytes to
 * the engine's OpenDatabase. Opening a recordset turns its query into a table name and takes the
 * entire table from the engine at once. Afterwards the recordset only moves an index over the rows
 * it already holds, so GetRecordCount is exact without a MoveLast. Because table_ is a shared_ptr,
 * the rows stay readable after the database closes. Every failure is thrown as a new CDaoException
 * through AfxThrowDaoException.
 */
#include "platform/dao/dao_database.h"

#include <cctype>

#include "engine.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/ui/answer_source.h"
#include "platform/win/file_handles.h"
#include "platform/win/last_error.h"

namespace {

// The single instance AfxGetModuleState returns; Open only copies its m_dwVersion into the
// transcript line.
AFX_MODULE_STATE moduleState;

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// The whole file through the Windows file calls, so that the mapped root and injected faults apply.
std::string ReadDatabaseFile(const char* name) {
    HANDLE file = ::CreateFileA(name, ::GENERIC_READ, ::FILE_SHARE_READ, nullptr, ::OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        // A missing file and a missing directory both give 3024; any other failure to open, such
        // as sharing or access, gives 3051.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            AfxThrowDaoException(kDaoFileNotFound, platform::text::Format("Could not find file '%s'.", name));
        AfxThrowDaoException(kDaoCannotOpenFile,
                             platform::text::Format("Could not use '%s'; file already in use.", name));
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        // The handle is closed before throwing, because the throw leaves the function. A zero-byte
        // read marks the end of the file and ends the loop.
        if (!::ReadFile(file, buffer, sizeof buffer, &read, nullptr)) {
            ::CloseHandle(file);
            AfxThrowDaoException(kDaoCannotOpenFile,
                                 platform::text::Format("Disk or network error reading '%s'.", name));
        }
        if (read == 0)
            break;
        bytes.append(buffer, read);
    }
    ::CloseHandle(file);
    return bytes;
}

// "select * from <table>" with any case and spacing, the table optionally in brackets and a
// closing semicolon; the table name, or "" for any other text.
std::string TableOfQuery(std::string_view sql) {
    std::size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < sql.size() && std::isspace(static_cast<unsigned char>(sql[pos])))
            ++pos;
    };
    // Compares expected without case after skipping blanks. With needsBlank, a blank must follow
    // the word, so "select * fromItems" fails at "from".
    auto word = [&](std::string_view expected, bool needsBlank) {
        skipBlanks();
        // The length check comes first so the compare always covers the whole word. pos never
        // passes sql.size(), so the subtraction cannot wrap.
        if (sql.size() - pos < expected.size() ||
            !platform::text::GbkEqualNoCase(sql.substr(pos, expected.size()), expected))
            return false;
        pos += expected.size();
        return !needsBlank || (pos < sql.size() && std::isspace(static_cast<unsigned char>(sql[pos])));
    };
    // "select" and "*" need no blank after them, so "select*from Items" is accepted.
    if (!word("select", false) || !word("*", false) || !word("from", true))
        return {};
    skipBlanks();
    std::string rest(sql.substr(pos));
    // Trailing blanks and semicolons go together, so "select * from Items ; " yields "Items".
    while (!rest.empty() && (std::isspace(static_cast<unsigned char>(rest.back())) || rest.back() == ';'))
        rest.pop_back();
    // A bracketed name is taken as it stands, spaces included: "[Order Lines]" gives "Order
    // Lines". "[]" gives "", which the caller refuses with 3251.
    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']')
        return rest.substr(1, rest.size() - 2);
    // A bare name is one word: anything after it (a where clause, a join) is more than we read.
    for (std::size_t i = 0; i < rest.size(); i += platform::text::GbkCharLength(rest, i)) {
        unsigned char c = static_cast<unsigned char>(rest[i]);
        if (c < 0x80 && !std::isalnum(c) && c != '_')
            return {};
    }
    return rest;
}

}  // namespace

AFX_MODULE_STATE* AfxGetModuleState() { return &moduleState; }

CDaoDatabase::CDaoDatabase() = default;

CDaoDatabase::~CDaoDatabase() { Close(); }

void CDaoDatabase::Open(LPCSTR name, BOOL exclusive, BOOL readOnly, LPCSTR connect) {
    // Closing first means a failed open leaves the object closed and nameless, because db_ and
    // name_ are set only at the end.
    Close();
    std::string path = name ? name : "";
    // Written before any check, so opens that fail are in the transcript too.
    platform::ui::AppendTranscript(
        platform::text::Format("dao open %s%s%s engine 0x%04x connect %s", Quote(path),
                               exclusive ? " exclusive" : " shared", readOnly ? " read-only" : " writable",
                               static_cast<unsigned>(moduleState.m_dwVersion), Quote(connect ? connect : "")));
    // A null name became "" above and ends here with 3024.
    if (path.empty())
        AfxThrowDaoException(kDaoFileNotFound, "Could not find file ''.");
    db_ = platform::dao::OpenDatabase(ReadDatabaseFile(path.c_str()), path);
    name_ = path;
}

void CDaoDatabase::Close() {
    db_.reset();
    name_.Empty();
}

BOOL CDaoDatabase::IsOpen() const { return db_ != nullptr; }

CString CDaoDatabase::GetName() const { return name_; }

CDaoRecordset::CDaoRecordset(CDaoDatabase* database) : m_pDatabase(database) {}

CDaoRecordset::~CDaoRecordset() { Close(); }

void CDaoRecordset::Open(int openType, LPCSTR sql, int) {
    // If any check below throws, the recordset is already closed, with position_ at -1.
    Close();
    std::string text = sql ? sql : "";
    platform::ui::AppendTranscript("dao query " + Quote(text));
    if (m_pDatabase == nullptr || !m_pDatabase->IsOpen())
        AfxThrowDaoException(kDaoObjectClosed, "Object invalid or no longer set.");
    // The options argument is ignored. Any open type other than these four raises 3251.
    if (openType != AFX_DAO_USE_DEFAULT_TYPE && openType != dbOpenDynaset && openType != dbOpenSnapshot &&
        openType != dbOpenTable)
        AfxThrowDaoException(kDaoNotSupported, "Invalid argument.");
    // A table-type recordset takes the bare table name.
    std::string table = openType == dbOpenTable ? text : TableOfQuery(text);
    if (table.empty())
        AfxThrowDaoException(kDaoNotSupported, "Operation is not supported for this type of object.");
    // ReadTable raises 3078 when no table has this name.
    table_ = m_pDatabase->Engine()->ReadTable(table);
    // For an empty table, position 0 equals the row count, so the recordset is at EOF and BOF at
    // once.
    position_ = 0;
}

void CDaoRecordset::Close() {
    table_.reset();
    position_ = -1;
}

BOOL CDaoRecordset::IsOpen() const { return table_ != nullptr; }

void CDaoRecordset::RequireOpen() const {
    if (!table_)
        AfxThrowDaoException(kDaoObjectClosed, "Object invalid or no longer set.");
}

void CDaoRecordset::RequireRecord() const {
    RequireOpen();
    // A current record means position_ is in [0, row count).
    if (position_ < 0 || position_ >= static_cast<long>(table_->rows.size()))
        AfxThrowDaoException(kDaoNoCurrentRecord, "No current record.");
}

BOOL CDaoRecordset::IsBOF() const {
    RequireOpen();
    // position_ is never negative while the recordset is open, so BOF here just means the table
    // has no rows.
    return position_ < 0 || table_->rows.empty();
}

BOOL CDaoRecordset::IsEOF() const {
    RequireOpen();
    // With 3 rows, three MoveNext calls from 0 bring position_ to 3, which is EOF.
    return position_ >= static_cast<long>(table_->rows.size());
}

void CDaoRecordset::MoveFirst() {
    RequireOpen();
    if (table_->rows.empty())
        AfxThrowDaoException(kDaoNoCurrentRecord, "No current record.");
    position_ = 0;
}

void CDaoRecordset::MoveNext() {
    // MoveNext at EOF raises 3021, because position_ equals the row count.
    RequireRecord();
    ++position_;
}

long CDaoRecordset::GetRecordCount() const {
    RequireOpen();
    return static_cast<long>(table_->rows.size());
}

void CDaoRecordset::GetFieldValue(LPCSTR name, COleVariant& value) {
    RequireOpen();
    // A null name is looked up as "". FieldIndex returns the first field matching without case.
    int index = table_->FieldIndex(name ? name : "");
    if (index < 0)
        AfxThrowDaoException(kDaoItemNotFound, "Item not found in this collection.");
    GetFieldValue(index, value);
}

COleVariant CDaoRecordset::GetFieldValue(LPCSTR name) {
    COleVariant value;
    GetFieldValue(name, value);
    return value;
}

void CDaoRecordset::GetFieldValue(int index, COleVariant& value) {
    RequireOpen();
    // The index is checked before the record, so a bad index raises 3265 even at EOF.
    if (index < 0 || index >= static_cast<int>(table_->fields.size()))
        AfxThrowDaoException(kDaoItemNotFound, "Item not found in this collection.");
    RequireRecord();
    value = table_->rows[static_cast<std::size_t>(position_)][static_cast<std::size_t>(index)];
}

COleVariant CDaoRecordset::GetFieldValue(int index) {
    COleVariant value;
    GetFieldValue(index, value);
    return value;
}

short CDaoRecordset::GetFieldCount() const {
    RequireOpen();
    return static_cast<short>(table_->fields.size());
}
