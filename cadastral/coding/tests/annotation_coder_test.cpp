/*
 * Runs the annotation coder over drawings built by the coding scene and checks the extended data
 * it leaves on points, texts, parcels and houses. SetUp copies the sample code table into the
 * support folder and loads it, so every test starts from a complete table. Each test builds its
 * scene, runs one or more AnnotationCoder objects and reads values back with Value and
 * VertexCodes; some run again after changing the UCS, the view, the prompt answers or the table,
 * and compare.
 */
#include "cadastral/annotation_coder.h"

#include <gtest/gtest.h>

#include <map>

#include "cadastral/config_tables.h"
#include "coding_scene.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_view_record.h"
#include "platform/cad/selection.h"
#include "platform/ui/answer_source.h"
#include "testing/files.h"
#include "testing/turned_view.h"

namespace {

using namespace cadastral;

constexpr const char* kDistrict = "440101001002";

class AnnotationCoderTest : public CodingSceneTest {
protected:
    void SetUp() override {
        CodingSceneTest::SetUp();
        // The table has to be written before LoadConfigTables reads it; the damaged-table test
        // later overwrites it and loads again.
        WriteSupportFile("index.ini", dero::testing::ReadFile(DERO_SOURCE_DIR "/samples/support/index.ini"));
        LoadConfigTables();
    }
    // A text one unit high at (x, y); a null code gives the blank text of the first test, which
    // gets no ZJDM.
    static AcDbObjectId Text(double x, double y, const char* code) {
        return Add(new AcDbText(AcGePoint3d(x, y, 0), "t", AcDbObjectId(), 1.0, 0), "ZJ", code);
    }
    // Corners go low-left, low-right, high-right, high-left, the order Box uses too, and the
    // polyline is closed.
    static AcDbObjectId House(double x0, double y0, double x1, double y1) {
        auto* poly = new AcDbPolyline;
        poly->addVertexAt(0, AcGePoint2d(x0, y0));
        poly->addVertexAt(1, AcGePoint2d(x1, y0));
        poly->addVertexAt(2, AcGePoint2d(x1, y1));
        poly->addVertexAt(3, AcGePoint2d(x0, y1));
        poly->setClosed(true);
        return Add(poly, "JMD", "141100");
    }
    static std::vector<AcGePoint2d> Box(double x0, double y0, double x1, double y1) {
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }
    // Every value the coder writes, by entity, for comparing two runs.
    static std::map<std::string, std::string> Snapshot(const std::vector<AcDbObjectId>& ids) {
        // Keys are the handle's digits followed by an app name, "MIRET" or "v", so letters always
        // end the digits and no two entities' keys can meet.
        std::map<std::string, std::string> values;
        for (AcDbObjectId id : ids) {
            for (const char* app : {"ZJDM", "JZDDM", "GDDM", "ZDLSH", "FWBH", "FWDM", "ZDDM", "JZXDM"})
                values[std::to_string(id.handle().value()) + app] = Value(id, app) + Value(id, app, kXDataLong);
            // MIRET is read as a string at index 1, the item holding the parcel number the coder
            // rewrites.
            values[std::to_string(id.handle().value()) + "MIRET"] = Value(id, "MIRET", kXDataString, 1);
            // Vertex codes are joined with ';' in vertex order, so a reordering between runs shows
            // too.
            for (const std::string& code : VertexCodes(id))
                values[std::to_string(id.handle().value()) + "v"] += code + ";";
        }
        return values;
    }
};

TEST_F(AnnotationCoderTest, CodesEveryFeatureOfTheDistrictInItsFinalFormAndASecondRunChangesNothing) {
    // The district's box holds everything but the point at (100, 100); parcels a and b share the
    // edge x = 10, and the third has no number.
    District(Box(-5, -5, 45, 25), kDistrict, "甲");
    AcDbObjectId a = CodedParcel(Box(0, 0, 10, 10), "0010010123456");
    AcDbObjectId b = CodedParcel(Box(10, 0, 20, 10), "0010010124000", true);
    AcDbObjectId noNumber = Parcel(Box(30, 0, 40, 10));
    std::vector<AcDbObjectId> points;
    long n = 1;
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}})
        points.push_back(NumberedPoint(x, y, n++));
    // A point numbered 8 under code 301100 gets GDDM and GDH rather than JZDDM and JZDH.
    AcDbObjectId second = NumberedPoint(5, 20, 8, "301100");
    // 12345678 has eight digits, one more than the seven-digit tail, so its code is the number
    // padded with zeros to 19 characters, with no district head.
    AcDbObjectId overlong = NumberedPoint(25, 20, 12345678);
    AcDbObjectId unnumbered = BoundaryPoint(26, 20);
    AcDbObjectId text = Text(2, 2, "171000"), blank = Text(3, 3, nullptr);
    // Outside the district's box, yet with a single district it is coded under it without a
    // prompt.
    AcDbObjectId outside = NumberedPoint(100, 100, 9);
    AcDbObjectId inner = House(2, 2, 4, 4), onLine = House(0, 6, 3, 9), neighbours = House(12, 2, 14, 4);
    AcDbObjectId linePoint = LinePoint(10, 5);

    AnnotationCoder coder;
    ASSERT_TRUE(coder.Run());
    // The head is the 12-character district code plus 01, 14 characters, followed by a seven-digit
    // number: text 1 gives head + 0000001.
    const std::string head = std::string(kDistrict) + "01";
    EXPECT_EQ(Value(text, "ZJDM"), head + "0000001");
    EXPECT_EQ(Value(text, "ZJH", kXDataLong), "1");
    EXPECT_EQ(Value(blank, "ZJDM"), "");
    EXPECT_EQ(Value(points[4], "JZDDM"), head + "0000005");
    EXPECT_EQ(Value(points[4], "JZDH", kXDataLong), "5");
    EXPECT_EQ(Value(second, "GDDM"), head + "0000008");
    EXPECT_EQ(Value(second, "GDH", kXDataLong), "8");
    EXPECT_EQ(Value(overlong, "JZDDM"), "0000000000012345678") << "its tail would be another point's number";
    EXPECT_NE(CommandLine().find("1个地物的编号超过7位"), std::string::npos);
    EXPECT_EQ(Value(unnumbered, "JZDDM"), "");
    EXPECT_EQ(Value(outside, "JZDDM"), head + "0000009") << "one district: no question";

    EXPECT_EQ(Value(a, "ZDLSH", kXDataLong), "123");
    // The three characters after the first three, 001, become 002, the district code's last three;
    // the rest stays.
    EXPECT_EQ(Value(a, "MIRET", kXDataString, 1), "0010020123456") << "the block is the district's";
    EXPECT_EQ(Value(b, "MIRET", kXDataString, 1), "0010020124000");
    EXPECT_EQ(Value(noNumber, "ZDLSH", kXDataLong), "");
    // Seven lines in all, the shared one coded once on both sides.
    std::vector<std::string> codesA = VertexCodes(a), codesB = VertexCodes(b);
    ASSERT_EQ(codesB.size(), 4u) << "the lightweight parcel was converted and coded";
    std::set<std::string> lines(codesA.begin(), codesA.end());
    lines.insert(codesB.begin(), codesB.end());
    // Each box has four sides and the two share x = 10, so 4 + 4 - 1 = 7 distinct codes.
    EXPECT_EQ(lines.size(), 7u);
    // Index 1 is the side from (10, 0) to (10, 10), the shared one; its code starts with the
    // district head.
    EXPECT_EQ(codesA[1].substr(0, 14), "44010100100201") << "the block the parcel's number gets";
    // The line point at (10, 5) lies on that side and takes its code.
    EXPECT_EQ(Value(linePoint, "JZXDM"), codesA[1]);

    // Houses: numbered within their parcel, one on the parcel's line too, the neighbour's not.
    const std::string zddm = "4401010010020123456";
    EXPECT_EQ(Value(inner, "ZDDM"), zddm);
    std::set<std::string> numbers = {Value(inner, "FWBH"), Value(onLine, "FWBH")};
    // inner lies within a and onLine's left side lies on a's edge x = 0, so both are a's houses
    // and take 001 and 002 in whichever order.
    EXPECT_EQ(numbers, (std::set<std::string>{"001", "002"}));
    EXPECT_EQ(Value(onLine, "FWDM"), zddm + Value(onLine, "FWBH"));
    // Numbering starts again in each parcel: the house in b is b's first.
    EXPECT_EQ(Value(neighbours, "FWBH"), "001");
    // ZDDM is the district's first six characters followed by b's rewritten MIRET, 0010020124000.
    EXPECT_EQ(Value(neighbours, "ZDDM"), "4401010010020124000");

    std::vector<AcDbObjectId> all = {a, b, text, second, overlong, outside, inner, onLine, neighbours, linePoint};
    all.insert(all.end(), points.begin(), points.end());
    auto first = Snapshot(all);
    AnnotationCoder again;
    ASSERT_TRUE(again.Run());
    // The second coder, run on the already coded drawing, must change no value.
    EXPECT_EQ(Snapshot(all), first);
    EXPECT_EQ(platform::cad::LiveSelectionSetCount(), 0u);
}

// Parcels whose QHDM is empty or missing, one whose number is shorter than its street and block,
// and one whose 13 bytes hold a double-byte character across the street's end: each gets its
// serial number and boundary lines like the others, no character is split, and the run goes on.
TEST_F(AnnotationCoderTest, ParcelsWithoutQhdmOrWithAShortNumberAreCodedToo) {
    District(Box(-5, -5, 75, 25), kDistrict, "甲");
    AcDbObjectId emptyQhdm = CodedParcel(Box(0, 0, 10, 10), "0010010123456", false, "");
    AcDbObjectId noQhdm = Parcel(Box(20, 0, 30, 10));
    Append(noQhdm, "MIRET", RTSTR, "0010010124000");
    AcDbObjectId shortNumber = CodedParcel(Box(40, 0, 50, 10), "12");
    AcDbObjectId wide = CodedParcel(Box(60, 0, 70, 10), "00宗010123456");
    long n = 1;
    // Each parcel's four corners become boundary points, numbered 1 to 16 across the four parcels
    // in turn.
    for (double x0 : {0.0, 20.0, 40.0, 60.0})
        for (auto [x, y] : std::vector<std::pair<double, double>>{{x0, 0}, {x0 + 10, 0}, {x0 + 10, 10}, {x0, 10}})
            NumberedPoint(x, y, n++);
    AnnotationCoder coder;
    ASSERT_TRUE(coder.Run());
    EXPECT_EQ(Value(emptyQhdm, "ZDLSH", kXDataLong), "123");
    EXPECT_EQ(Value(noQhdm, "ZDLSH", kXDataLong), "124");
    EXPECT_EQ(Value(shortNumber, "ZDLSH", kXDataLong), "");
    EXPECT_EQ(Value(wide, "MIRET", kXDataString, 1), "00宗010123456") << "not 13 characters: left as it is";
    for (AcDbObjectId parcel : {emptyQhdm, noQhdm, shortNumber, wide}) {
        // Only the start each vertex code must have is checked: shortNumber and wide get the
        // district's first six characters before their own number's start, the other two 00100201.
        const std::string head = parcel == shortNumber ? "44010112" : parcel == wide ? "44010100宗01" : "00100201";
        const std::vector<std::string> codes = VertexCodes(parcel);
        ASSERT_EQ(codes.size(), 4u);
        for (const std::string& code : codes)
            EXPECT_EQ(code.substr(0, head.size()), head) << code;
    }
}

TEST_F(AnnotationCoderTest, WhatTheHostSelectsInAParcelIsNumberedOnlyIfItIsAHouse) {
    District(Box(-5, -5, 45, 25), kDistrict, "甲");
    AcDbObjectId parcel = CodedParcel(Box(0, 0, 10, 10), "0010010123456");
    // A text with code 171000, not the house code 141100, stands inside the parcel and must not be
    // numbered.
    AcDbObjectId text = Text(6, 6, "171000");
    AcDbObjectId inner = House(2, 2, 4, 4);
    // On the edge of the parcel's reach: the houses cannot tell, the host selects.
    House(-0.1, 6, 1, 8);
    AnnotationCoder coder;
    ASSERT_TRUE(coder.Run());
    EXPECT_EQ(Value(text, "FWBH"), "");
    EXPECT_EQ(Value(inner, "FWBH"), "001");
    EXPECT_EQ(Value(inner, "ZDDM"), "4401010010020123456");
    EXPECT_NE(Value(parcel, "ZDLSH", kXDataLong), "");
}

// Two houses in a parcel: the host selects them, and they are numbered in the order it gives,
// the drawing's order, whatever their places.
TEST_F(AnnotationCoderTest, TwoHousesInAParcelAreNumberedInTheOrderTheHostSelectsThem) {
    District(Box(-5, -5, 45, 25), kDistrict, "甲");
    CodedParcel(Box(0, 0, 10, 10), "0010010123456");
    // Made east, west, north; the expected numbers follow that order, not the houses' places.
    AcDbObjectId east = House(6, 2, 8, 4), west = House(2, 2, 4, 4), north = House(2, 6, 4, 8);
    AnnotationCoder coder;
    ASSERT_TRUE(coder.Run());
    EXPECT_EQ(Value(east, "FWBH"), "001");
    EXPECT_EQ(Value(west, "FWBH"), "002");
    EXPECT_EQ(Value(north, "FWBH"), "003");
    EXPECT_EQ(Value(north, "FWDM"), "4401010010020123456003");
}

// A parcel traced twice holds nothing to the host's count of crossings: its house is not numbered,
// whether or not a second house stands in it. A UCS turned a quarter round, or a view twisted, does
// not move the parcels the host is asked about: the same houses are numbered.
TEST_F(AnnotationCoderTest, HousesAreNumberedAsTheHostSelectsInParcelsTracedTwiceInAnyUcsOrView) {
    District(Box(-5, -5, 65, 25), kDistrict, "甲");
    // Returns the ring followed by itself, so the parcel's outline goes round twice with eight
    // vertices.
    auto twice = [](std::vector<AcGePoint2d> ring) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i)
            ring.push_back(ring[i]);
        return ring;
    };
    CodedParcel(twice(Box(0, 0, 10, 10)), "0010010123456");
    const AcDbObjectId alone = House(2, 2, 4, 4);
    CodedParcel(twice(Box(20, 0, 30, 10)), "0010010123457");
    const AcDbObjectId first = House(22, 2, 24, 4), second = House(26, 2, 28, 4);
    CodedParcel(Box(40, 0, 50, 10), "0010010123458");
    const AcDbObjectId plain = House(42, 2, 44, 4);
    auto numbered = [&](const char* how) {
        // FWBH is emptied before every run, so one run's numbers cannot pass for another's.
        for (AcDbObjectId house : {alone, first, second, plain})
            WriteEntityXData(house, "FWBH", "", kXDataString, 0, false, false, false);
        {
            AnnotationCoder coder;
            ASSERT_TRUE(coder.Run()) << how;
        }
        EXPECT_EQ(Value(alone, "FWBH"), "") << how;
        EXPECT_EQ(Value(first, "FWBH"), "") << how;
        EXPECT_EQ(Value(second, "FWBH"), "") << how;
        EXPECT_EQ(Value(plain, "FWBH"), "001") << how;
    };
    numbered("plan view of the world");

    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // The new X axis is the world's Y and the new Y the world's negative X: a quarter turn about
    // the origin.
    ASSERT_EQ(db->setUcs(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0)), Acad::eOk);
    numbered("UCS turned a quarter round");
    // Axes (0.6, 0.8) and (-0.8, 0.6) are of unit length and at right angles: a turned UCS with
    // its origin moved to (7, -3).
    ASSERT_EQ(db->setUcs(AcGePoint3d(7, -3, 0), AcGeVector3d(0.6, 0.8, 0), AcGeVector3d(-0.8, 0.6, 0)), Acad::eOk);
    ASSERT_EQ(dero::testing::SetTwistedView(AcGePoint2d(0, 0), 10, 0.5), Acad::eOk);
    numbered("view twisted and UCS moved");
}

TEST_F(AnnotationCoderTest, OutsideFeaturesGoToThePickedDistrictAndShortCodesStayLong) {
    District(Box(0, 0, 10, 10), kDistrict, "甲");
    District(Box(20, 0, 30, 10), "440101003004", "乙");
    District(Box(40, 0, 50, 10), "4401", "丙");
    // Inside the district whose code has four characters: its code is the number 3 padded with
    // zeros to 19 characters.
    AcDbObjectId inShort = NumberedPoint(45, 5, 3);
    std::vector<std::string> expected = {"4401010030040000001", kDistrict + std::string("0000002"),
                                         kDistrict + std::string("0000003")};
    // Answer 1 picks the district listed as (1), code 440101003004; 99 and no answer both leave
    // the outside point under kDistrict, as expected shows.
    std::vector<const char*> answers = {"1", "99", nullptr};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        AcDbObjectId outside = NumberedPoint(100 + 10.0 * i, 100, static_cast<long>(i + 1));
        auto queue = platform::ui::UseAnswerQueue();
        if (answers[i] != nullptr)
            queue->Push(platform::ui::PromptAnswer(answers[i]));
        platform::cad::ClearCommandLine();
        AnnotationCoder coder;
        ASSERT_TRUE(coder.Run());
        EXPECT_EQ(Value(outside, "JZDDM").substr(0, 12), expected[i].substr(0, 12)) << "answer " << i;
        EXPECT_NE(CommandLine().find("(1) 社区名称:乙, 社区代码:440101003004,"), std::string::npos);
        EXPECT_EQ(Value(inShort, "JZDDM"), "0000000000000000003") << "a district code not of 12 characters";
        // The round's point loses its code and is deleted, so the next round's drawing holds just
        // one outside point.
        ClearXData(Name(outside), "JZDDM");
        EntityName name = Name(outside);
        acdbEntDel(name);
    }
}

TEST_F(AnnotationCoderTest, WithoutADistrictNothingIsCoded) {
    AcDbObjectId point = NumberedPoint(0, 0, 1);
    AnnotationCoder coder;
    EXPECT_FALSE(coder.Run());
    EXPECT_NE(CommandLine().find("当前图上没有社区，将不能添加注记编码"), std::string::npos);
    EXPECT_EQ(Value(point, "JZDDM"), "");
}

// A code table cut short (no end line) or without a record is said, and nothing is coded from it.
TEST_F(AnnotationCoderTest, ADamagedCodeTableIsSaidAndNothingIsCoded) {
    District(Box(-5, -5, 45, 25), kDistrict, "甲");
    CodedParcel(Box(0, 0, 10, 10), "0010010123456");
    AcDbObjectId point = NumberedPoint(0, 0, 1);
    AcDbObjectId house = House(2, 2, 4, 4);
    const std::string whole = dero::testing::ReadFile(DERO_SOURCE_DIR "/samples/support/index.ini");
    // Four damaged tables: cut just before END, the first 300 bytes, empty, and an END line alone.
    for (const std::string& table :
         {whole.substr(0, whole.find("END")), whole.substr(0, 300), std::string(), std::string("END\r\n")}) {
        SCOPED_TRACE(table.size());
        WriteSupportFile("index.ini", table);
        LoadConfigTables();
        EXPECT_NE(CommandLine().find("模板数据 index.ini 有错"), std::string::npos);
        // Cleared so the message found next comes from ADDCODEQZ, not from the load.
        platform::cad::ClearCommandLine();
        ADDCODEQZ();
        EXPECT_NE(CommandLine().find("模板数据 index.ini 有错"), std::string::npos);
        EXPECT_EQ(Value(point, "JZDDM"), "");
        EXPECT_EQ(Value(house, "FWBH"), "");
    }
    // The whole table says nothing and codes.
    WriteSupportFile("index.ini", whole);
    platform::cad::ClearCommandLine();
    LoadConfigTables();
    EXPECT_EQ(CommandLine().find("有错"), std::string::npos);
    ADDCODEQZ();
    EXPECT_EQ(Value(house, "FWBH"), "001");
}

}  // namespace
