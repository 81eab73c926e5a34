// The header of a drawing: its text encoding, its variables and the current layer, linetype and
// text style it names, and the header variables and sections kept as read.

#include "dxf_reader_state.h"

#include <algorithm>
#include <set>

#include "platform/cad/db_dictionary.h"

namespace platform::cad::dxf_read {

const DxfGroup* Reader::HeaderValue(const char* name, int code) const {
    auto it = layout_.header.find(name);
    if (it == layout_.header.end())
        return nullptr;
    for (std::size_t k = it->second + 1; k < g_.size() && g_[k].code != 9 && g_[k].code != 0; ++k)
        if (g_[k].code == code)
            return &g_[k];
    return nullptr;
}

void Reader::SetUpText() {
    const DxfGroup* ver = HeaderValue("$ACADVER", 1);
    const DxfGroup* page = HeaderValue("$DWGCODEPAGE", 3);
    std::string_view version = ver != nullptr ? TrimDxfValue(ver->value()) : std::string_view("AC1009");
    std::string_view codePage = page != nullptr ? TrimDxfValue(page->value()) : std::string_view();
    DxfUtf8 utf8 = IsUtf8DxfVersion(version)        ? TextOfUtf8Version(version, codePage)
                   : IsSingleByteCodePage(codePage) ? FindUtf8Text(g_)
                                                    : DxfUtf8::None;
    values_ = std::make_unique<DxfValues>(g_, db_, std::make_unique<DxfTextDecoder>(utf8, codePage));
}

// A drawing of R2007 or later is UTF-8 by its version, but some converters write it in its
// code page: the values that are not UTF-8 are read in the code page, said once. Where most
// are not, all are: the few that look like UTF-8 are code page text that happens to.
DxfUtf8 Reader::TextOfUtf8Version(std::string_view version, std::string_view codePage) {
    DxfUtf8Census census = CountUtf8Text(g_);
    if (census.other == 0)
        return DxfUtf8::All;
    const bool all = census.other >= census.utf8;
    Note(DxfLineOf(g_, *census.firstOther),
         std::to_string(census.other) + " of the " + std::to_string(census.other + census.utf8) +
             " text values of this " + std::string(version) + " drawing are not UTF-8; " +
             (all ? "all are" : "they are") + " read in its code page " +
             (codePage.empty() ? std::string("ANSI_936, the host's") : std::string(codePage)));
    return all ? DxfUtf8::None : DxfUtf8::Mixed;
}

void Reader::ApplyHeader() {
    auto* nod = AcDbDictionary::cast(PeekObject(nod_));
    if (!nod->has("ACAD_GROUP")) {
        auto* groups = new AcDbDictionary;
        AcDbObjectId id;
        if (nod->setAt("ACAD_GROUP", groups, id) == Acad::eOk)
            extraOpen_.push_back(groups);
        else
            delete groups;
    }
    for (const DxfHeaderVariable& variable : DxfHeaderVariables())
        if (const DxfGroup* v = HeaderValue(variable.name.c_str(), variable.code))
            if (auto value = HeaderVariableValue(variable, *v))
                SetDrawingVariable(&db_, variable.definition.name, *value);
    db_.setExtmin(HeaderPoint("$EXTMIN", db_.extmin()));
    db_.setExtmax(HeaderPoint("$EXTMAX", db_.extmax()));
}

// The header variables and sections the host does not use, kept to be written back as read,
// and the insertion base point.
void Reader::KeepFileParts() {
    db_.setInsbase(HeaderPoint("$INSBASE", AcGePoint3d()));
    auto parts = std::make_shared<DxfKeptParts>();
    if (const DxfGroup* version = HeaderValue("$ACADVER", 1))
        parts->version = std::string(TrimDxfValue(version->value()));
    std::set<std::string> own = {"$ACADVER", "$DWGCODEPAGE", "$INSBASE",   "$EXTMIN",  "$EXTMAX",
                                 "$CLAYER",  "$CELTYPE",     "$TEXTSTYLE", "$HANDSEED"};
    for (const DxfHeaderVariable& variable : DxfHeaderVariables()) {
        own.insert(variable.name);
        if (layout_.header.count(variable.name) != 0)
            parts->variables.insert(variable.name);
    }
    std::vector<std::size_t> variables;
    for (const auto& [name, at] : layout_.header)
        if (own.count(name) == 0)
            variables.push_back(at);
    std::sort(variables.begin(), variables.end());
    for (std::size_t at : variables) {
        DxfKeptPart& variable = parts->header.emplace_back();
        variable.name = std::string(TrimDxfValue(g_[at].value()));
        for (std::size_t k = at + 1; k < g_.size() && g_[k].code != 9 && g_[k].code != 0; ++k)
            KeepGroup(variable, g_[k]);
    }
    for (const auto& [name, end] : layout_.otherSections) {
        // A preview of the drawing as it was read is left out, as ezdxf leaves it.
        std::string_view title = TrimDxfValue(g_[name].value());
        if (title == "THUMBNAILIMAGE")
            continue;
        DxfKeptPart& section = parts->sections.emplace_back();
        section.name = std::string(title);
        for (std::size_t k = name + 1; k < end; ++k)
            KeepGroup(section, g_[k]);
    }
    db_.setDxfKeptParts(std::move(parts));
}

void Reader::KeepGroup(DxfKeptPart& part, const DxfGroup& gr) const {
    if (gr.code == 999)
        return;
    DxfKeptGroup& kept = part.groups.emplace_back();
    kept.code = gr.code;
    if (GroupKindOf(gr.code) == GroupValueKind::String)
        kept.value = values_->Text(gr.value());
    else
        kept.value = std::string(TrimDxfValue(gr.value()));
    // An ACDSDATA record names the solid or region whose body it holds.
    if (gr.code == 320 && part.name == "ACDSDATA")
        kept.id = values_->Resolve(DxfValues::HandleValue(gr));
}

// None for a whole number the variable's type cannot hold; a value outside the variable's
// range (a linetype scale not above 0) is refused by SetDrawingVariable. Either way the drawing
// keeps the initial value.
std::optional<VariableValue> Reader::HeaderVariableValue(const DxfHeaderVariable& variable,
                                                         const DxfGroup& group) const {
    VariableValue value = variable.definition.initial;
    if (value.type == RTREAL) {
        value.real = values_->Real(group);
    } else if (value.type == RTSTR) {
        value.text = values_->Text(TrimDxfValue(group.value()));
    } else {
        value.integer = values_->Integer(group);
        const long long limit = value.type == RTSHORT ? 32767 : 2147483647;
        if (value.integer < -limit - 1 || value.integer > limit)
            return std::nullopt;
    }
    return value;
}

AcGePoint3d Reader::HeaderPoint(const char* name, AcGePoint3d fallback) const {
    const DxfGroup* x = HeaderValue(name, 10);
    const DxfGroup* y = HeaderValue(name, 20);
    const DxfGroup* z = HeaderValue(name, 30);
    if (x == nullptr || y == nullptr)
        return fallback;
    return AcGePoint3d(values_->Real(*x), values_->Real(*y), z != nullptr ? values_->Real(*z) : 0.0);
}

AcDbObjectId Reader::Named(AcDbObjectId tableId, const char* variable, int code) {
    const DxfGroup* v = HeaderValue(variable, code);
    AcDbObjectId id;
    auto* table = AcDbSymbolTable::cast(PeekObject(tableId));
    if (v != nullptr)
        table->getAt(Renamed(TableNameOf(tableId), values_->Text(TrimDxfValue(v->value()))).c_str(), id);
    return id;
}

void Reader::ApplyCurrentSettings() {
    AcDbObjectId layer = Named(layerTable_, "$CLAYER", 8);
    db_.setClayer(layer);
    if (layer.isNull()) {
        AcDbObjectId zero;
        AcDbSymbolTable::cast(PeekObject(layerTable_))->getAt("0", zero);
        db_.setClayer(zero);
    }
    AcDbObjectId style = Named(styleTable_, "$TEXTSTYLE", 7);
    if (style.isNull())
        AcDbSymbolTable::cast(PeekObject(styleTable_))->getAt("Standard", style);
    db_.setTextstyle(style);
    AcDbObjectId linetype = Named(linetypeTable_, "$CELTYPE", 6);
    db_.setCeltype(linetype.isNull() ? db_.byLayerLinetype() : linetype);
}

}  // namespace platform::cad::dxf_read
