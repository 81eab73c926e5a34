/*
 * Keeps the system variables, defined once on first use, each with an initial value that also
 * fixes its type, a scope, and optional accepts, get, set and readOnly parts. Drawing-scoped
 * values live in the database's own map and session-scoped ones in the registry's session map,
 * both keyed by upper-cased name. acedGetVar and acedSetVar find a definition without regard to
 * case, convert between result buffers and VariableValue, and call get and set where a definition
 * has get, instead of touching a stored value. Drawing variables without get are the ones a
 * drawing saves.
 */
#include "platform/cad/system_variables.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/cad/db_database.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "variable_access.h"

namespace platform::cad {
namespace {

VariableValue Short(int v) {
    VariableValue value;
    value.type = RTSHORT;
    value.integer = v;
    return value;
}

VariableValue Real(double v) {
    VariableValue value;
    value.type = RTREAL;
    value.real = v;
    return value;
}

VariableValue Text(std::string v) {
    VariableValue value;
    value.type = RTSTR;
    value.text = std::move(v);
    return value;
}

// Inclusive bounds on the integer alone: Range(0, 3) accepts 0 through 3 and refuses 4.
std::function<bool(const VariableValue&)> Range(long long low, long long high) {
    return [=](const VariableValue& v) { return v.integer >= low && v.integer <= high; };
}

// definitions is ordered by upper-cased key, so SystemVariableNames lists variables in that order.
struct Registry {
    std::map<std::string, VariableDefinition> definitions;  // upper-cased name
    std::map<std::string, VariableValue> session;           // a drawing keeps its own in AcDbDatabase::variables()
    // The definitions by their keys, hashed: the selections of a long run read the view's
    // variables hundreds of thousands of times. The keys are those of the map, whose nodes stay.
    std::unordered_map<std::string_view, const VariableDefinition*> byKey;

    // When the key exists, insert_or_assign replaces the definition in the same map node, so
    // byKey's pointer stays good and only a new key needs an entry.
    void Define(std::string key, VariableDefinition definition) {
        auto [it, added] = definitions.insert_or_assign(std::move(key), std::move(definition));
        if (added)
            byKey.emplace(it->first, &it->second);
    }

    Registry() {
        auto add = [&](std::string name, VariableValue initial, VariableScope scope,
                       std::function<bool(const VariableValue&)> accepts = nullptr) {
            VariableDefinition d;
            d.name = std::move(name);
            d.initial = std::move(initial);
            d.scope = scope;
            d.accepts = std::move(accepts);
            std::string key = text::GbkToUpper(d.name);
            Define(std::move(key), std::move(d));
        };
        // Three variables for each index, fifteen in all; the USERS texts belong to the session,
        // the others to the drawing.
        for (int i = 1; i <= 5; ++i) {
            add(text::Format("USERI%d", i), Short(0), VariableScope::Drawing);
            add(text::Format("USERR%d", i), Real(0), VariableScope::Drawing);
            add(text::Format("USERS%d", i), Text(""), VariableScope::Session);
        }
        // Only a positive scale is accepted; 0 and negatives are refused.
        add("LTSCALE", Real(1.0), VariableScope::Drawing, [](const VariableValue& v) { return v.real > 0; });
        add("CMDECHO", Short(1), VariableScope::Session, Range(0, 1));
        add("OSMODE", Short(4133), VariableScope::Session, Range(0, 32767));
        add("PICKSTYLE", Short(1), VariableScope::Session, Range(0, 3));
    }
};

// Built on the first call, which every lookup and registration goes through.
Registry& Variables() {
    static Registry registry;
    return registry;
}

// Keys are upper case: a name found as given needs no case mapping.
const VariableDefinition* Find(std::string_view name) {
    const auto& byKey = Variables().byKey;
    auto it = byKey.find(name);
    if (it == byKey.end())
        it = byKey.find(text::GbkToUpper(name));
    return it == byKey.end() ? nullptr : it->second;
}

// The values a variable of the definition's scope is kept among.
std::map<std::string, VariableValue>& Values(const VariableDefinition& d, AcDbDatabase* database) {
    // For a drawing variable the database must not be null.
    return d.scope == VariableScope::Drawing ? database->variables() : Variables().session;
}

const VariableValue& Stored(const VariableDefinition& d, const std::map<std::string, VariableValue>& values) {
    // Store always writes the upper-cased key, so the lookup by the name as given finds it only
    // when the name is already upper case; a missing value gives the initial one.
    auto it = values.find(d.name);
    if (it == values.end())
        it = values.find(text::GbkToUpper(d.name));
    // A value of another type was kept under a variable registered again since.
    return it != values.end() && it->second.type == d.initial.type ? it->second : d.initial;
}

void Store(const VariableDefinition& d, std::map<std::string, VariableValue>& values, const VariableValue& value) {
    values[text::GbkToUpper(d.name)] = value;
}

// A stored drawing variable, which the drawing saves in its header.
bool IsSavedInDrawing(const VariableDefinition* d) {
    // A variable with get is computed and not stored, so it is never saved.
    return d != nullptr && d->scope == VariableScope::Drawing && !d->get;
}

// Converts a result buffer to the variable's type; false when it cannot.
bool FromResbuf(const resbuf* rb, short type, VariableValue& out) {
    out.type = type;
    switch (type) {
        case RTSHORT:
        case RTLONG:
            // Either integer kind fills an integer variable; a short one is then held to
            // -32768..32767, so an RTLONG of 40000 fails for a short variable and passes for a
            // long one.
            if (rb->restype == RTSHORT)
                out.integer = rb->resval.rint;
            else if (rb->restype == RTLONG)
                out.integer = rb->resval.rlong;
            else
                return false;
            return type == RTLONG || (out.integer >= -32768 && out.integer <= 32767);
        case RTREAL:
            // An angle is taken as a real, and integers are widened.
            if (rb->restype == RTREAL || rb->restype == RTANG)
                out.real = rb->resval.rreal;
            else if (rb->restype == RTSHORT)
                out.real = rb->resval.rint;
            else if (rb->restype == RTLONG)
                out.real = static_cast<double>(rb->resval.rlong);
            else
                return false;
            return true;
        case RTSTR:
            if (rb->restype != RTSTR)
                return false;
            // A null string becomes empty text.
            out.text = rb->resval.rstring ? rb->resval.rstring : "";
            return true;
        case RTPOINT:
        case RT3DPOINT:
            if (rb->restype != RTPOINT && rb->restype != RT3DPOINT)
                return false;
            for (int i = 0; i < 3; ++i)
                out.point[i] = rb->resval.rpoint[i];
            // A 2D point keeps z at 0 whatever the buffer held.
            if (type == RTPOINT)
                out.point[2] = 0;
            return true;
        default:
            return false;
    }
}

void ToResbuf(const VariableValue& v, resbuf* rb) {
    rb->restype = v.type;
    switch (v.type) {
        case RTSHORT:
            rb->resval.rint = static_cast<short>(v.integer);
            break;
        case RTLONG:
            rb->resval.rlong = v.integer;
            break;
        case RTREAL:
            rb->resval.rreal = v.real;
            break;
        case RTSTR:
            // The text is handed over as a new string that the result buffer holds.
            rb->resval.rstring = acutNewString(v.text.c_str());
            break;
        // Every other type, points included, copies three coordinates.
        default:
            for (int i = 0; i < 3; ++i)
                rb->resval.rpoint[i] = v.point[i];
    }
}

std::string Trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    // Text of whitespace alone trims to empty.
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

}  // namespace

void RegisterSystemVariable(VariableDefinition definition) {
    std::string key = text::GbkToUpper(definition.name);
    // Only the session value under the key is dropped; values drawings keep stay, and Stored falls
    // back to the initial value when their type no longer matches.
    Variables().session.erase(key);
    Variables().Define(std::move(key), std::move(definition));
}

bool HasSystemVariable(const std::string& name) { return Find(name) != nullptr; }

bool IsReadOnlyVariable(const std::string& name) {
    const VariableDefinition* d = Find(name);
    return d != nullptr && d->readOnly;
}

std::vector<std::string> SystemVariableNames() {
    std::vector<std::string> names;
    for (auto& [key, d] : Variables().definitions)
        names.push_back(d.name);
    return names;
}

bool GetDrawingVariable(const AcDbDatabase* database, const std::string& name, VariableValue& value) {
    const VariableDefinition* d = Find(name);
    // Unknown, session and get-backed variables give false and leave value untouched.
    if (!IsSavedInDrawing(d))
        return false;
    value = Stored(*d, database->variables());
    return true;
}

bool SetDrawingVariable(AcDbDatabase* database, const std::string& name, const VariableValue& value) {
    const VariableDefinition* d = Find(name);
    // The value's type must match exactly: unlike acedSetVar, no conversion is made.
    if (!IsSavedInDrawing(d) || value.type != d->initial.type || (d->accepts && !d->accepts(value)))
        return false;
    Store(*d, database->variables(), value);
    return true;
}

std::vector<VariableDefinition> DrawingVariableDefinitions() {
    std::vector<VariableDefinition> saved;
    for (auto& [key, d] : Variables().definitions)
        if (IsSavedInDrawing(&d))
            saved.push_back(d);
    return saved;
}

bool ParseReal(const std::string& text, double& value) {
    std::string t = Trim(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The whole trimmed text must be a number: " 2.5 " gives 2.5, "2.5x" fails, and "1e999"
    // overflows to infinity and is refused like a NaN.
    if (end == nullptr || *end != '\0' || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ParseInt(const std::string& text, int& value) {
    std::string t = Trim(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // Base ten in the range of a short: "40000" fails and value stays as it was.
    if (end == nullptr || *end != '\0' || v < -32768 || v > 32767)
        return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace platform::cad

using namespace platform::cad;

int acedGetVar(const char* sym, resbuf* result) {
    if (sym == nullptr || result == nullptr)
        return RTERROR;
    const VariableDefinition* d = Find(sym);
    if (d == nullptr)
        return RTERROR;
    // A variable with get is always read through it; for the others, drawing scope reads the
    // working database.
    if (d->get)
        ToResbuf(d->get(), result);
    else
        ToResbuf(Stored(*d, Values(*d, acdbHostApplicationServices()->workingDatabase())), result);
    return RTNORM;
}

int acedSetVar(const char* sym, const resbuf* val) {
    if (sym == nullptr || val == nullptr)
        return RTERROR;
    const VariableDefinition* d = Find(sym);
    if (d == nullptr)
        return RTERROR;
    VariableValue value;
    // Read-only comes first, then conversion to the definition's type, then accepts, and any
    // failure gives RTREJ. A PICKSTYLE of 5 converts but fails Range(0, 3), while an LTSCALE given
    // as RTSHORT 2 becomes 2.0 and passes.
    if (d->readOnly || !FromResbuf(val, d->initial.type, value) || (d->accepts && !d->accepts(value)))
        return RTREJ;
    if (d->get)
        return d->set && d->set(value) ? RTNORM : RTREJ;
    Store(*d, Values(*d, acdbHostApplicationServices()->workingDatabase()), value);
    return RTNORM;
}
