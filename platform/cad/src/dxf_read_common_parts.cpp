// The parts every record may have: its reactors, extension dictionary, owner and extended data.

#include "dxf_reader_state.h"

#include <algorithm>

#include "dxf_audit.h"
#include "platform/cad/db_dictionary.h"
#include "platform/cad/xdata_rules.h"

namespace platform::cad::dxf_read {

void Reader::ApplyCommonParts() {
    for (auto& r : records_) {
        SpentUpTo(r);
        if (r.object == nullptr || (r.kind == RecordKind::Entity && r.object->isWriteEnabled() && !HasCommonParts(r)))
            continue;
        Writable access(r.object);
        DxfTagList& xdata = xdata_;
        xdata.clear();
        DxfTagList& tags = tags_;
        bool unread = false;
        try {
            values_->TagsInto(r, tags, &xdata, true);
        } catch (const DxfFailure&) {
            // An item of extended data that cannot be read is left out below; a group before
            // the extended data that cannot be read refuses the drawing, thrown again here.
            values_->TagsInto(Record(r.kind, r.begin, FirstXDataGroup(r), r.table), tags, nullptr, true);
            unread = true;
        }
        bool reactors = false, xdict = false;
        for (const auto& tag : tags) {
            if (tag.code == 100)
                break;
            if (tag.code == 102) {
                reactors = tag.text == "{ACAD_REACTORS";
                xdict = tag.text == "{ACAD_XDICTIONARY";
                continue;
            }
            if (tag.code == 330 && reactors && !tag.id.isNull())
                r.object->addPersistentReactor(tag.id);
            if (tag.code == 360 && xdict && !tag.id.isNull()) {
                if (r.object->setExtensionDictionary(tag.id) != Acad::eOk)
                    Fail(DxfLineOf(g_, g_[r.begin]),
                         "the extension dictionary of the " + Type(r) + " is not a dictionary");
            }
        }
        if (r.kind == RecordKind::Object) {
            const DxfGroup* owner = FindOwner(r);
            AcDbObjectId id = owner != nullptr ? values_->Resolve(DxfValues::HandleValue(*owner)) : AcDbObjectId();
            // A dictionary belongs somewhere: one that names no owner the drawing has is the
            // named-objects dictionary's.
            if (id.isNull() && AcDbDictionary::cast(r.object) != nullptr)
                id = nod_;
            if (r.id != nod_)
                r.object->setOwnerId(id);
        }
        if (xdata.empty() && !unread)
            continue;
        std::vector<XDataApp> apps;
        Acad::ErrorStatus es = unread ? Acad::eInvalidInput : ParseXData(&db_, xdata, apps);
        if (es != Acad::eOk && LeaveOutMalformedXData(r, xdata))
            es = ParseXData(&db_, std::move(xdata), apps);
        if (es == Acad::eOk)
            es = r.object->setXDataApps(std::move(apps));
        if (es != Acad::eOk)
            Fail(XDataLine(r), "the extended data of the " + Type(r) + " cannot be kept: " + Acad::ErrorStatusName(es));
    }
}

// Reads a record's extended data again item by item, when it could not be read or kept
// whole: an item whose value cannot be read, or that breaks the rules of extended data, is
// left out with a line each, and the rest kept as read (the other items of its application
// too, in their order). Whether any was left out.
bool Reader::LeaveOutMalformedXData(const Record& r, DxfTagList& xdata) {
    struct Left {
        std::size_t group;
        std::string why;
    };
    std::vector<Left> left;
    std::vector<std::size_t> groups;  // the group of each item kept
    DxfTagList one;
    xdata.clear();
    for (std::size_t k = FirstXDataGroup(r); k < r.end;) {
        std::size_t end = k + 1;
        // A point takes the coordinates that follow it.
        if (GroupKindOf(g_[k].code) == GroupValueKind::Point)
            for (int follower = 10; follower <= 20 && end < r.end && g_[end].code == g_[k].code + follower;
                 follower += 10)
                ++end;
        try {
            // The item alone, into a list that takes it as extended data whatever its code.
            values_->TagsInto(Record(r.kind, k - 1, end, r.table), one, &one);
            for (auto& tag : one) {
                groups.push_back(k);
                xdata.push_back(std::move(tag));
            }
        } catch (const DxfFailure& failure) {
            const std::string& why = failure.message;  // "line N: why"
            std::size_t colon = why.find(": ");
            left.push_back({k, colon == std::string::npos ? why : why.substr(colon + 2)});
        }
        k = end;
    }
    std::vector<XDataFault> faults = FindMalformedXDataItems(xdata);
    for (XDataFault& fault : faults)
        left.push_back({groups[fault.item], std::move(fault.why)});
    std::sort(left.begin(), left.end(), [](const Left& a, const Left& b) { return a.group < b.group; });
    for (const Left& item : left)
        Note(DxfLineOf(g_, g_[item.group]), "an item of the extended data of \"" + XDataAppOf(r, item.group) +
                                                "\" on the " + TypeAndHandle(r) +
                                                " is left out, the rest kept: " + item.why);
    for (auto fault = faults.rbegin(); fault != faults.rend(); ++fault)
        xdata.erase(xdata.begin() + static_cast<std::ptrdiff_t>(fault->item));
    return !left.empty();
}

// Where a record's extended data begins: its first 1001, or its end.
std::size_t Reader::FirstXDataGroup(const Record& r) const {
    std::size_t k = r.begin + 1;
    while (k < r.end && g_[k].code != 1001)
        ++k;
    return k;
}

// The application whose extended data holds the group at k.
std::string Reader::XDataAppOf(const Record& r, std::size_t k) const {
    for (; k > r.begin; --k)
        if (g_[k].code == 1001)
            return values_->Text(TrimDxfValue(g_[k].value()));
    return {};
}

// The type of a record and the handle the file gives it.
std::string Reader::TypeAndHandle(const Record& r) const {
    const DxfGroup* h = Find(r, r.kind == RecordKind::TableEntry && r.table == "DIMSTYLE" ? 105 : 5);
    return h != nullptr ? Type(r) + " " + std::string(TrimDxfValue(h->value()).substr(0, 40)) : Type(r);
}

// Whether an entity has reactors, an extension dictionary or extended data to apply: most
// have none, and their groups need not be read again.
bool Reader::HasCommonParts(const Record& r) const {
    bool body = false;
    for (std::size_t k = r.begin + 1; k < r.end; ++k) {
        int code = g_[k].code;
        if (code == 1001 || (code == 102 && !body))
            return true;
        body = body || code == 100;
    }
    return false;
}

int Reader::XDataLine(const Record& r) const {
    for (std::size_t k = r.begin; k < r.end; ++k)
        if (g_[k].code == 1001)
            return DxfLineOf(g_, g_[k]);
    return DxfLineOf(g_, g_[r.begin]);
}

}  // namespace platform::cad::dxf_read
