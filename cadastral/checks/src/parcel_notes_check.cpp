/*
 * Checks that house and parcel features carry the text notes their attributes call for, and that
 * those notes fill their required fields. CheckHouseNotes works out from the house's storey value
 * and FWJG structure which notes it needs. It looks for them by note code among the house's group
 * members, then runs the field check on each text found, reusing the data read in the same pass.
 * CheckParcelNotes tallies the codes of a parcel group's texts and reports absent annotations
 * while the RequireParcelAnnotations flag is on. It also compares line notes with the boundary
 * line count and looks up each boundary point's label in the sorted labels_ index, so that index
 * must be built first. PELGARZDZJ sets the shared flag from a prompt.
 */
#include "cadastral/parcel_integrity.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "browser_client/browser_client.h"
#include "cadastral/attribute_data.h"
#include "drawingutil/entity_xdata.h"
#include "entity_attributes.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_object.h"
#include "platform/cad/prompts.h"
#include "platform/text/gbk.h"

namespace cadastral {
namespace {

using detail::EntityAttributes;

constexpr const char* kApp = "MIRET";

// Houses with any of these three codes are left out of the note check altogether.
bool IsSimpleHouseCode(const std::string& code) { return code == "141200" || code == "141300" || code == "141400"; }

}  // namespace

// One flag for the whole process, true until PELGARZDZJ assigns through the returned reference;
// only the five annotation findings of CheckParcelNotes read it.
bool& RequireParcelAnnotations() {
    static bool require = true;
    return require;
}

void ParcelIntegrityChecker::CheckHouseNotes(AcDbObjectId house, const EntityAttributes& data,
                                             const CheckGroup* notes) {
    if (IsSimpleHouseCode(data.Code()))
        return;
    const std::string storeyText = data.Item(kApp, kXDataReal, 1);
    const std::string structure = data.Item("FWJG", kXDataString, 0);
    // An empty storey item counts as 0 storeys, and atof also yields 0 for text that is no number.
    const double storeys = storeyText.empty() ? 0.0 : std::atof(storeyText.c_str());
    // Two storeys or more need a storey note, so a value of 1.5 needs none.
    const bool needStoreyNote = storeys >= 2.0;
    // An empty FWJG or the values 9 and 6 need no structure note.
    const bool needStructureNote = !(structure.empty() || structure == "9" || structure == "6");

    AcDbObjectIdArray members;
    // With a group the notes are looked for among its members; without one, every needed note is
    // reported missing at once.
    if (ReadGroupMembers(house, members)) {
        bool storeyNote = false, structureNote = false;
        // The notes' data as read here serve their own check too: nothing changes them meanwhile.
        std::vector<std::pair<AcDbObjectId, EntityAttributes>> remembered;
        for (int i = 0; i < members.length(); ++i) {
            AcDbObjectId member = members[i];
            // The house is a member of its own group, read already.
            if (member == house && !data.IsText())
                continue;
            EntityAttributes note(member);
            if (!note.IsText())
                continue;
            const std::string noteCode = note.Code();
            if (noteCode.empty())
                continue;
            // The search starts at the second character, so "141200-1" matches at 6. A code
            // holding "-1" counts as the structure note only, even if it also holds "-2", and a
            // "-2" note counts only above one storey.
            if (noteCode.find("-1", 1) != std::string::npos)
                structureNote = true;
            else if (noteCode.find("-2", 1) != std::string::npos && storeys > 1.0)
                storeyNote = true;
            // Only texts with a non-empty code are remembered; the note is moved only after its
            // code was taken.
            remembered.emplace_back(member, std::move(note));
        }
        if (needStoreyNote && !storeyNote)
            Report(kHouseTitle, "没有房屋层数文字注记", house);
        if (needStructureNote && !structureNote)
            Report(kHouseTitle, "没有房屋结构文字注记", house);
        // Field findings for the notes go out after the house's own findings.
        for (const auto& [note, data] : remembered)
            CheckRequiredFields(note, data, notes);
        return;
    }
    // On this path any storey value at all, even 1, draws the storey finding, and
    // houseWithoutNotes_ is set for each finding made here.
    if (!storeyText.empty()) {
        houseWithoutNotes_ = true;
        Report(kHouseTitle, "没有房屋层数文字注记", house);
    }
    if (needStructureNote) {
        houseWithoutNotes_ = true;
        Report(kHouseTitle, "没有房屋结构文字注记", house);
    }
}

void ParcelIntegrityChecker::CheckParcelNotes(AcDbObjectId parcel, const EntityAttributes* parcelData,
                                              std::size_t boundaryLines, const std::vector<BoundaryPoint>& points,
                                              const CheckGroup* pointTable, const CheckGroup* notes) {
    AcDbObjectIdArray members;
    // Without a group the parcel gets no finding from this check, not even for missing
    // annotations.
    if (!ReadGroupMembers(parcel, members))
        return;
    bool fraction = false, number = false, owner = false, area = false, landClass = false;
    std::size_t lineNotes = 0;
    // The parcel's own notes, then the labels of its points, which its neighbours share.
    AcDbObjectIdArray remembered;
    std::vector<EntityAttributes> ownData;  // the own notes' data, read once for both uses
    for (int j = 0; j < members.length(); ++j) {
        AcDbObjectId member = members[j];
        // The parcel is a member of its own group, read already.
        if (member == parcel && parcelData != nullptr && !parcelData->IsText()) {
            if (parcelData->Code() == "302001")
                fraction = true;
            continue;
        }
        EntityAttributes note(member);
        const std::string code = note.Code();
        // The fraction is taken from any member, text or not, before the text filter; the other
        // codes count only on texts.
        if (code == "302001")
            fraction = true;
        if (!note.IsText())
            continue;
        // remembered and ownData grow together, so position i of one belongs to position i of the
        // other when the fields are checked below.
        remembered.append(member);
        ownData.push_back(std::move(note));
        if (code == "302002")
            number = true;
        if (code == "302004")
            owner = true;
        if (code == "302005")
            area = true;
        if (code == "302003")
            landClass = true;
        if (code == "302010")
            ++lineNotes;
    }
    // The flag gates these five findings only; line notes and point labels are checked either way.
    if (RequireParcelAnnotations()) {
        if (!number)
            Report(kParcelTitle, "没有宗地号注记", parcel);
        if (!owner)
            Report(kParcelTitle, "没有权利人注记", parcel);
        if (!area)
            Report(kParcelTitle, "没有面积注记", parcel);
        if (!landClass)
            Report(kParcelTitle, "没有地类注记", parcel);
        if (!fraction)
            Report(kParcelWarningTitle, "没有宗地号与地类之间的分数线", parcel);
    }
    // For example, 5 boundary lines and 3 line notes give a finding of 2 missing; the comparison
    // keeps the unsigned subtraction from wrapping.
    if (lineNotes < boundaryLines) {
        char text[64];
        std::snprintf(text, sizeof text, "界址线注记缺少%d个", static_cast<int>(boundaryLines - lineNotes));
        Report(kParcelTitle, text, parcel);
    }
    std::vector<int> labels;  // positions in labels_
    for (const BoundaryPoint& point : points) {
        // ReadPoint reads each point once; the key joins prefix and number, so prefix "J" and
        // number "12" look up "J12".
        const PointLabel& key = ReadPoint(point, pointTable).label;
        const int label = FindLabel(key.prefix + key.number);
        // A point whose label is absent is reported only when it has a number; with no number it
        // passes silently.
        if (label >= 0)
            labels.push_back(label);
        else if (!key.number.empty())
            Report(kBoundaryPointTitle, "没有界址点注记", point.id);
    }
    // Without a notes table no field of any note or label is checked.
    if (notes == nullptr)
        return;
    for (int i = 0; i < remembered.length(); ++i)
        CheckRequiredFields(remembered[i], ownData[static_cast<std::size_t>(i)], notes);
    // A label serves the parcels of its point: its fields are read once for the run.
    for (int label : labels) {
        const std::size_t at = static_cast<std::size_t>(label);
        const AcDbObjectId text = labels_[at].second;
        // labelMissing_ runs in step with labels_ and is filled on first use. A label shared by
        // neighbouring parcels is therefore read once, but its findings go out for each parcel
        // that reaches it.
        if (!labelMissing_[at])
            labelMissing_[at] = MissingFields(text, notes);
        ReportMissingFields(text, notes, *labelMissing_[at]);
    }
}

void PELGARZDZJ() {
    int choice = 1;
    // An empty reply (RTNONE) takes the default 1; a cancel or any other failed status returns
    // with the flag untouched.
    const int status =
        acedGetInt("\n输出\"宗地与注记关联关系表（ZD_RE_ZJ）\"时，是否必须检查注记  (1)必须 (2)不用 <1>", &choice);
    if (status == RTNONE)
        choice = 1;
    else if (status != RTNORM)
        return;
    // Any number other than 1 or 2 leaves the flag as it was and only prints a message.
    if (choice == 1)
        RequireParcelAnnotations() = true;
    else if (choice == 2)
        RequireParcelAnnotations() = false;
    else
        acutPrintf("\n您输入了错误的选项");
}

}  // namespace cadastral
