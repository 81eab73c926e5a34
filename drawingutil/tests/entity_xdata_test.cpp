/*
 * Exercises the XData helpers on lines in the fixture's drawing. It covers the feature code kept
 * under MIRET, typed reads and writes by kind and index through ReadEntityXData and
 * WriteEntityXData, the name-based Get/Set/Clear/Count wrappers, the 255-byte cut of strings, and
 * writes against locked layers. As the tests show, kinds 0 and 4 map to 1000 strings, 1 to 1070, 2
 * to 1071 and 3 to 1040, while 5 is rejected. Chains written through SetChain or the helpers are
 * read back through the other side, so each checks the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cad/db_line.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_symbol_table.h"

#include "drawing_fixture.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"

namespace {

class EntityXDataTest : public DrawingTest {
protected:
    AcDbObjectId NewLine() { return Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0))); }
    // Read seeds the output with "stale" and turns a false result into "<false>", so a call that
    // succeeds with an empty text shows as "" rather than the seed; the last argument keeps it
    // quiet.
    std::string Read(AcDbObjectId id, const char* app, int kind, int index, bool force = false) {
        std::string text = "stale";
        if (!ReadEntityXData(id, app, text, kind, index, force, false))
            return "<false>";
        return text;
    }
};

TEST_F(EntityXDataTest, FeatureCodeIsTheFirstStringUnderEitherSpelling) {
    AcDbObjectId id = NewLine();
    std::string code = "stale";
    // With no data, GetEntityCode leaves an empty code and GetCodeXData gives null.
    GetEntityCode(NameOf(id), code);
    EXPECT_EQ(code, "");
    EXPECT_EQ(GetCodeXData(NameOf(id)), nullptr);

    // The code is the first 1000 string, so the leading 1070 and the later "second" are passed
    // over.
    SetChain(id, "MIRET", acutBuildList(1070, 5, 1000, "300000", 1000, "second", 0));
    GetEntityCode(NameOf(id), code);
    EXPECT_EQ(code, "300000");
    // The chain returned starts at its 1001 application head, and the caller releases it with
    // acutRelRb.
    resbuf* chain = GetCodeXData(NameOf(id));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->restype, 1001);
    acutRelRb(chain);

    // The code replaces everything under the application; other applications keep theirs.
    SetChain(id, "ZDDM", acutBuildList(1000, "kept", 0));
    SetEntityCode(NameOf(id), "301000");
    GetEntityCode(NameOf(id), code);
    EXPECT_EQ(code, "301000");
    // Lookup by application name ignores case, so "miret" finds the MIRET data, which after
    // SetEntityCode holds a single 1000 item.
    EXPECT_EQ(Groups(id, "miret"), std::vector<int>{1000});
    EXPECT_EQ(Read(id, "ZDDM", 0, 0), "kept");
}

// Nothing registered MIRET in this drawing before the call, yet the code is stored and read back.
TEST_F(EntityXDataTest, SetEntityCodeRegistersTheApplication) {
    AcDbObjectId id = NewLine();
    SetEntityCode(NameOf(id), "444400");
    std::string code;
    GetEntityCode(NameOf(id), code);
    EXPECT_EQ(code, "444400");
}

TEST_F(EntityXDataTest, ReadEntityXDataByKindIndexAndForce) {
    AcDbObjectId id = NewLine();
    SetChain(id, "APP", acutBuildList(1000, "12", 1070, 7, 1071, 70000L, 1040, 12.34567, 0));
    // Kinds 0 and 4 both read the 1000 string; kind 3 gives the 1040 real with three decimals,
    // 12.34567 becoming 12.346, and index -1 reaches that same last item.
    EXPECT_EQ(Read(id, "APP", 0, 0), "12");
    EXPECT_EQ(Read(id, "APP", 4, 0), "12");
    EXPECT_EQ(Read(id, "APP", 1, 1), "7");
    EXPECT_EQ(Read(id, "APP", 2, 2), "70000");
    EXPECT_EQ(Read(id, "APP", 3, 3), "12.346");
    EXPECT_EQ(Read(id, "APP", 3, -1), "12.346");
    EXPECT_EQ(Read(id, "app", 0, 0), "12");
    // A mismatching item: true and empty, or its own text with force.
    EXPECT_EQ(Read(id, "APP", 1, 0), "");
    EXPECT_EQ(Read(id, "APP", 1, 0, true), "12");
    EXPECT_EQ(Read(id, "APP", 0, 3, true), "12.346");
    // Past the end, other negative indexes, missing data, bad arguments.
    EXPECT_EQ(Read(id, "APP", 0, 4), "<false>");
    EXPECT_EQ(Read(id, "APP", 0, -2), "<false>");
    EXPECT_EQ(Read(id, "NONE", 0, 0), "<false>");
    EXPECT_EQ(Read(id, "APP", 5, 0), "<false>");
    EXPECT_EQ(Read(id, "", 0, 0), "<false>");
    EXPECT_EQ(Read(AcDbObjectId(), "APP", 0, 0), "<false>");
    std::string untouched = "kept";
    // A null application fails before the output is written, so "kept" survives; the last true
    // only asks for messages.
    EXPECT_FALSE(ReadEntityXData(id, nullptr, untouched, 0, 0, false, true));
    EXPECT_EQ(untouched, "kept");

    // Index -1 on data that holds only the name finds the head.
    SetChain(id, "EMPTY", nullptr);
    EXPECT_EQ(Read(id, "EMPTY", 0, -1), "");
    EXPECT_EQ(Read(id, "EMPTY", 0, -1, true), "");
    EXPECT_EQ(Read(id, "EMPTY", 0, 0), "<false>");
}

TEST_F(EntityXDataTest, GetXDataAsTextFindsTheFirstItemOfTheKind) {
    AcDbObjectId id = NewLine();
    SetChain(id, "APP", acutBuildList(1070, 3, 1040, 12.34567, 1000, "a", 1071, -5L, 1000, "b", 0));
    std::string text;
    // GetXDataAsText picks the first item of the kind rather than an index, and prints reals with
    // six decimals: 12.34567 becomes 12.345670 here, against 12.346 from ReadEntityXData.
    EXPECT_TRUE(GetXDataAsText(NameOf(id), "APP", 3, text));
    EXPECT_EQ(text, "12.345670");
    EXPECT_TRUE(GetXDataAsText(NameOf(id), "APP", 4, text));
    EXPECT_EQ(text, "a");
    EXPECT_TRUE(GetXDataAsText(NameOf(id), "APP", 1, text));
    EXPECT_EQ(text, "3");
    // No item has kind 7, so the call fails and the text is cleared.
    EXPECT_FALSE(GetXDataAsText(NameOf(id), "APP", 7, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(GetXDataAsText(NameOf(id), "NONE", 0, text));

    long value = 99;
    // GetXDataLong reads the 1071 item, -5; when the application has no data it returns false and
    // leaves value unchanged.
    EXPECT_TRUE(GetXDataLong(NameOf(id), "APP", value));
    EXPECT_EQ(value, -5);
    value = 99;
    EXPECT_FALSE(GetXDataLong(NameOf(id), "NONE", value));
    EXPECT_EQ(value, 99);
}

TEST_F(EntityXDataTest, SetClearAndCountReplaceWholeData) {
    AcDbObjectId id = NewLine();
    // CountXDataItems gives -1 when the application has no data, and 0 when only its head is left,
    // as after ClearXData below.
    EXPECT_EQ(CountXDataItems(NameOf(id), "FWJG"), -1);
    SetXData(NameOf(id), "FWJG", 4, "砖混");
    EXPECT_EQ(Groups(id, "FWJG"), std::vector<int>{1000});
    // Each SetXData replaces the whole data with one item; an unknown kind such as 7 still leaves
    // a single 1000 item.
    SetXData(NameOf(id), "FWJG", 7, "x");
    EXPECT_EQ(Groups(id, "FWJG"), std::vector<int>{1000});
    SetXData(NameOf(id), "FWJG", 1, "70000");  // kept in 16 bits, as the host stores it
    // 70000 does not fit in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(Read(id, "FWJG", 1, 0), "4464");
    SetXData(NameOf(id), "FWJG", 3, "2.5x");
    // The real comes from the leading number, so "2.5x" stores 2.5, read back as 2.500.
    EXPECT_EQ(Read(id, "FWJG", 3, 0), "2.500");
    SetXDataLong(NameOf(id), "JZDH", 12);
    EXPECT_EQ(Groups(id, "JZDH"), std::vector<int>{1071});
    EXPECT_EQ(Read(id, "JZDH", 2, 0), "12");

    // Index -1 appends, so the 12 from SetXDataLong and the new 13 make two items.
    WriteEntityXData(id, "JZDH", "13", 2, -1, false, false, false);
    EXPECT_EQ(CountXDataItems(NameOf(id), "JZDH"), 2);
    ClearXData(NameOf(id), "JZDH");
    EXPECT_EQ(CountXDataItems(NameOf(id), "JZDH"), 0);
    // Clearing an application with no data adds nothing, so its count stays -1.
    ClearXData(NameOf(id), "NONE");
    EXPECT_EQ(CountXDataItems(NameOf(id), "NONE"), -1);
}

// An entity on a locked layer refuses changes, and the writes say so; while the layers are held
// unlocked it takes them, and the layers come back as they were, one that could not be unlocked
// (its record open elsewhere) included.
TEST_F(EntityXDataTest, LockedLayersRefuseChangesUntilHeldUnlocked) {
    auto layer = [&](const char* name, bool locked) {
        // The layer is made to exist before its id is looked up in the layer table and its lock
        // flag is set through a write-open record.
        EXPECT_EQ(EnsureLayerRecord(db(), name), Acad::eOk);
        AcDbLayerTable* table = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(db()->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(table->getAt(name, id), Acad::eOk);
        table->close();
        drawingutil::Opened<AcDbLayerTableRecord> record(id, AcDb::kForWrite);
        EXPECT_EQ(record->setIsLocked(locked), Acad::eOk);
        return id;
    };
    auto isLocked = [](AcDbObjectId id) {
        drawingutil::Opened<AcDbLayerTableRecord> record(id, AcDb::kForRead);
        // A record that cannot be opened counts as unlocked, since record is tested before
        // isLocked.
        return record && record->isLocked();
    };
    auto lineOn = [&](const char* name) {
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
        EXPECT_EQ(line->setLayer(name), Acad::eOk);
        return Add(line);
    };
    const AcDbObjectId locked = layer("JZD", true), held = layer("HELD", true), free = layer("FREE", false);
    const AcDbObjectId onLocked = lineOn("JZD"), onHeld = lineOn("HELD"), onFree = lineOn("FREE");
    // On the locked layer both the write and the clear report false; on FREE both succeed.
    EXPECT_FALSE(SetXDataLong(NameOf(onLocked), "MBBSM", 1));
    EXPECT_FALSE(ClearXData(NameOf(onLocked), "MBBSM"));
    EXPECT_TRUE(SetXDataLong(NameOf(onFree), "MBBSM", 1));
    EXPECT_TRUE(ClearXData(NameOf(onFree), "MBBSM"));
    {
        // HELD stays open for read through this scope, so UnlockedLayers cannot unlock it: only
        // JZD is in its list, and the line on HELD still refuses the write.
        drawingutil::Opened<AcDbLayerTableRecord> elsewhere(held, AcDb::kForRead);
        drawingutil::UnlockedLayers unlocked;
        EXPECT_EQ(unlocked.unlocked(), std::vector<AcDbObjectId>{locked});
        EXPECT_FALSE(isLocked(locked));
        EXPECT_TRUE(SetXDataLong(NameOf(onLocked), "MBBSM", 7));
        EXPECT_FALSE(SetXDataLong(NameOf(onHeld), "MBBSM", 7));
    }
    // After the scope both layers are locked again and FREE stays unlocked, while the 7 written
    // during the unlock remains.
    EXPECT_TRUE(isLocked(locked));
    EXPECT_TRUE(isLocked(held));
    EXPECT_FALSE(isLocked(free));
    EXPECT_EQ(Read(onLocked, "MBBSM", 2, 0), "7");
}

TEST_F(EntityXDataTest, WriteEntityXDataPlacesAndRetypesItems) {
    AcDbObjectId id = NewLine();
    // No data yet: registered and started.
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "a", 0, 0, false, false, false));
    EXPECT_EQ(Read(id, "NEWAPP", 0, 0), "a");
    // Index 5 is past the single item, so b is appended, making two.
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "b", 0, 5, false, false, false));
    EXPECT_EQ(CountXDataItems(NameOf(id), "NEWAPP"), 2);

    // With the insert flag, c goes in at index 1 and pushes b to 2; without it, d replaces c and
    // the count stays 3.
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "c", 0, 1, true, false, false));
    EXPECT_EQ(Read(id, "NEWAPP", 0, 1), "c");
    EXPECT_EQ(Read(id, "NEWAPP", 0, 2), "b");
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "d", 0, 1, false, false, false));
    EXPECT_EQ(Read(id, "NEWAPP", 0, 1), "d");
    EXPECT_EQ(CountXDataItems(NameOf(id), "NEWAPP"), 3);
    // Inserting at -1 puts e last.
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "e", 0, -1, true, false, false));
    EXPECT_EQ(Read(id, "NEWAPP", 0, -1), "e");

    // A kind mismatch: left alone without force, retyped with it.
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "42", 2, 0, false, false, false));
    EXPECT_EQ(Read(id, "NEWAPP", 0, 0), "a");
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "42", 2, 0, false, true, false));
    EXPECT_EQ(Groups(id, "NEWAPP")[0], 1071);
    EXPECT_EQ(Read(id, "NEWAPP", 2, 0), "42");
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "back", 4, 0, false, true, false));
    EXPECT_EQ(Read(id, "NEWAPP", 0, 0), "back");
    EXPECT_TRUE(WriteEntityXData(id, "NEWAPP", "1.5", 3, 0, false, true, false));
    EXPECT_EQ(Read(id, "NEWAPP", 3, 0), "1.500");

    // Bad arguments and objects that cannot be written.
    EXPECT_FALSE(WriteEntityXData(id, "", "x", 0, 0, false, false, false));
    EXPECT_FALSE(WriteEntityXData(id, "NEWAPP", "x", 5, 0, false, false, false));
    EXPECT_FALSE(WriteEntityXData(id, "NEWAPP", nullptr, 0, 0, false, false, false));
    EXPECT_FALSE(WriteEntityXData(AcDbObjectId(), "NEWAPP", "x", 0, 0, false, false, false));
    EXPECT_FALSE(WriteEntityXData(id, "BAD NAME?", "x", 0, 0, false, false, false));
}

TEST_F(EntityXDataTest, LongStringsAreCutTo255BytesOnACharacterBoundary) {
    AcDbObjectId id = NewLine();
    std::string exact(255, 'a');
    EXPECT_TRUE(WriteEntityXData(id, "APP", exact.c_str(), 0, -1, false, false, false));
    EXPECT_EQ(Read(id, "APP", 0, 0), exact);
    // 300 bytes are cut to the first 255.
    EXPECT_TRUE(WriteEntityXData(id, "APP", std::string(300, 'b').c_str(), 0, -1, false, false, false));
    EXPECT_EQ(Read(id, "APP", 0, 1), std::string(255, 'b'));
    // 254 single bytes then a double-byte character: the character does not fit and is dropped.
    std::string mixed = std::string(254, 'c') + "宗地";
    SetXData(NameOf(id), "OTHER", 0, mixed.c_str());
    EXPECT_EQ(Read(id, "OTHER", 0, 0), std::string(254, 'c'));
    // SetEntityCode applies the same cut: 256 digits become 255.
    SetEntityCode(NameOf(id), std::string(256, '3').c_str());
    std::string code;
    GetEntityCode(NameOf(id), code);
    EXPECT_EQ(code, std::string(255, '3'));
}

}  // namespace
