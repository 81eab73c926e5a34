// The text configuration: the rules of each file and the look-ups, and the loaders reading the
// support folder anew at each load.
#include "gisexchange/config_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <algorithm>
#include <map>
#include <set>

#include "drawingutil/coded_entities.h"
#include "drawingutil/feature_codes.h"
#include "gisexchange/exchange_table.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/documents.h"
#include "platform/cad/file_search.h"
#include "platform/cad/selection.h"
#include "platform/ui/afx_wnd.h"
#include "platform/ui/answer_source.h"
#include "platform/win/root.h"
#include "testing/host_machine.h"

namespace {

using namespace gisexchange;
using dero::testing::TranscriptHas;

// Write and Remove act on the support folder the loaders search, so a test can add, change or
// delete a configuration file between two loads.
class GeoportConfigTest : public dero::testing::HostMachineTest {
protected:
    GeoportConfigTest() : HostMachineTest("geoport_config") {}

    void SetUp() override {
        HostMachineTest::SetUp();
        // Config() is one shared object. Resetting it here keeps tables parsed by an earlier test
        // from answering this test's look-ups.
        Config() = {};
    }
    void Write(const std::string& name, const std::string& bytes) const { WriteSupportFile(name, bytes); }
    void Remove(const std::string& name) const { std::filesystem::remove(SupportFolder() / name); }
};

// This test has no fixture, so nothing resets Config(); it sets every table it reads itself.
TEST(GeoportConfig, FieldsStylesAndColours) {
    EXPECT_TRUE(SplitFields("").empty());
    // Three commas give four fields, and the empty ones are kept. An empty line gives no fields at
    // all.
    EXPECT_EQ(SplitFields(",a,,"), (std::vector<std::string>{"", "a", "", ""}));

    std::vector<std::string>& keys = Config().styleKeys;
    std::vector<std::string>& values = Config().styleValues;
    // The comment line and the line of three fields are skipped. The blank before 3 does not stop
    // it reading as a number, so two keys remain.
    ParseTextStyles({"// comment,1", "Song, 3", "S,9", "three,fields,here"}, keys, values);
    EXPECT_EQ(keys, (std::vector<std::string>{"Song", "S"}));
    // A key matches when the name begins with it, with letters compared without case. "SongTi"
    // begins with "Song" for 3, and "sim" begins with "S" for 9.
    EXPECT_EQ(LookupPrefixValue("SongTi"), 3);
    EXPECT_EQ(LookupPrefixValue("sim"), 9);
    // An empty name, and a name that no key begins, both give 0.
    EXPECT_EQ(LookupPrefixValue(""), 0);
    EXPECT_EQ(LookupPrefixValue("Arial"), 0);
    // A key may not end inside the name's double-byte character.
    ParseTextStyles({"\xCB,4", "\xCB\xCE,5"}, keys, values);
    EXPECT_EQ(LookupPrefixValue("宋体"), 5);

    // Blanks and tabs around fields are dropped, so "12, 200,\t7,5" keys "12,200,7" to 5. The
    // five-field line is skipped, and "Ab" is found by "aB".
    ParseColors({"12, 200,\t7,5", "1,2,3,4,5", "Ab,0,0,8"}, Config().colorKeys, Config().colorValues);
    EXPECT_EQ(LookupNamedValue("12,200,7"), 5);
    EXPECT_EQ(LookupNamedValue("1,2,3"), 0) << "a line of five fields is no colour";
    EXPECT_EQ(LookupNamedValue("aB,0,0"), 8);
    EXPECT_EQ(LookupNamedValue(""), 0);

    // A key may match the opposite of the sought number. -7 is the first key to match 7, so its
    // value 20 comes back negated; in the same way, 4 against -4 gives -10.
    EXPECT_EQ(LookupSignedValue({4, -7, 7}, {10, 20, 30}, 7), -20) << "the first matching key, negated";
    EXPECT_EQ(LookupSignedValue({4, 7}, {10, 30}, -4), -10);
    EXPECT_EQ(LookupSignedValue({4, 7}, {10}, 7), 0) << "a key without a value";
    EXPECT_EQ(LookupSignedValue({}, {}, 1), 0);
}

TEST_F(GeoportConfigTest, TemplatesStopAtAShortStarLine) {
    std::vector<AttributeTemplate> t;
    // A star line gives name and number, then a third field and the default code. "ZDDM,1,10,0"
    // joins the template as its entry, while "b,2", with only two fields, and the "//" line add
    // nothing.
    EXPECT_TRUE(ParseTemplates(
        {"a,b,c,d", "*ZD|宗地, 7, 面, x, y", "ZDDM,1,10,0", "b,2", "*JZD,8,点", "//*x", "JZDH,1,10,0,5"}, t));
    ASSERT_EQ(t.size(), 2u) << "the entry before the first template is ignored";
    EXPECT_EQ(t[0].name, "ZD|宗地");
    EXPECT_EQ(t[0].defaultCode, "x");
    ASSERT_EQ(t[0].entries.size(), 1u);
    // An entry line of four fields has no application. The fifth field, as in t[1], supplies it.
    EXPECT_EQ(t[0].entries[0].application, "");
    EXPECT_EQ(t[1].filePattern, "");
    ASSERT_EQ(t[1].entries.size(), 1u);
    EXPECT_EQ(t[1].entries[0].application, "5");
    Config().templates = t;
    int number = 0;
    // The look-up compares the part before "|" without case, so "zd" finds 7. The part after the
    // bar is never matched.
    EXPECT_TRUE(FindTemplateNumber("zd", number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(FindTemplateNumber("宗地", number));

    // The faulty line shows a box, which the queued OK answers. The empty queue checked below
    // proves that exactly one box came.
    answers->Push(platform::ui::BoxAnswer(IDOK));
    // "* FW, 2" has too few fields for a template, so parsing stops there and returns false.
    // "*JMD" after it is never read.
    EXPECT_FALSE(ParseTemplates({"*ZD,1,面", "ZDDM,1,10,0", "* FW, 2", "*JMD,3,面"}, t));
    EXPECT_EQ(t.size(), 1u) << "the templates before the faulty line stay";
    // The message repeats the faulty line with its blanks removed.
    EXPECT_TRUE(TranscriptHas("模板数据 FW,2 有错"));
    EXPECT_EQ(answers->Pending(), 0u);

    // "|" may be the trail byte of a character ("檦" is 0x99 0x7C): the name is not split there.
    Config().templates = {
        AttributeTemplate{"\x99\x7C"
                          "A",
                          "4",
                          "c",
                          "",
                          "",
                          {}}};
    // A lone lead byte finds nothing, since the "|" byte belongs to the character before it and
    // does not split the name there.
    EXPECT_FALSE(FindTemplateNumber("\x99", number));
    EXPECT_TRUE(
        FindTemplateNumber("\x99\x7C"
                           "a",
                           number));
    // The whole name matched even though its last letter was given in the other case.
    EXPECT_EQ(number, 4);
}

TEST(GeoportConfig, IndexLinesAreWholeAndCodesAreNeverCut) {
    const std::string longSymbol(40, 's');
    // Fields are code, symbol, factor, name, MapGIS code and feature class, with blanks around
    // them dropped. Three kinds of line are left out: the four-comma line, the twelve-digit code,
    // and everything after the line that starts with "end".
    Config().index = ParseIndex({"111000, gc111, 1.5, 四, 五, 六", "222000,a,b,c,d", "123456789012,x,1,d,e,f",
                                 "333000," + longSymbol + ",0,d,e,f", "end of table", "444000,a,1,b,c,d"});
    ASSERT_EQ(Config().index.size(), 2u) << "four commas make no record; a too long code skips its line";
    const IndexRecord& r = Config().index[0];
    EXPECT_EQ(r.symbol, "gc111");
    EXPECT_DOUBLE_EQ(r.factor, 1.5);
    EXPECT_EQ(r.name, "四");
    // A symbol longer than fifteen characters is cut to fifteen rather than dropping its line.
    EXPECT_EQ(Config().index[1].symbol, std::string(15, 's'));
    std::string mapgisCode = "x", featureClass = "y";
    // A hit returns the fifth and sixth fields.
    EXPECT_TRUE(LookupIndexRecord("111000", mapgisCode, featureClass));
    EXPECT_EQ(mapgisCode, "五");
    EXPECT_EQ(featureClass, "六");
    EXPECT_FALSE(LookupIndexRecord("444000", mapgisCode, featureClass)) << "the table ends at \"end\"";
    // A miss empties both outputs.
    EXPECT_EQ(mapgisCode, "");
    EXPECT_FALSE(LookupIndexRecord("", mapgisCode, featureClass));

    // Cut texts end on a character boundary.
    Config().index = ParseIndex({"1,a,0,d,e," + std::string("字字字字字字字字")});
    ASSERT_EQ(Config().index.size(), 1u);
    // Each character here takes two bytes. Eight of them come back as seven, because the cut drops
    // the whole eighth character rather than half of it.
    EXPECT_EQ(Config().index[0].featureClass, "字字字字字字字");
}

TEST(GeoportConfig, WorkTableKeepsTheFirstLineOfAKey) {
    const std::vector<WorkRecord> work =
        ParseWork({"b, 二,x,four,2.5", "a,1,,4,1", "b,again,x,y,9", "short,1,2,3", "宗,z,,w,3"});
    // Five lines give three records. "short,1,2,3" has only four fields, and the later "b" line
    // loses to the first one.
    ASSERT_EQ(work.size(), 3u);
    // Records come sorted by key, not in file order.
    EXPECT_EQ(work[0].key, "a");
    EXPECT_EQ(work[1].key, "b");
    EXPECT_EQ(work[1].layer, " 二") << "blanks are kept";
    // The fourth field is the name and the fifth the number.
    EXPECT_EQ(work[1].name, "four");
    EXPECT_DOUBLE_EQ(work[1].number, 2.5);
    EXPECT_EQ(work[2].key, "宗") << "a double-byte key sorts after single-byte ones";
}

TEST_F(GeoportConfigTest, IndexRecordOfAnEntityByItsCode) {
    // Entities need an open drawing, so a new document is made first.
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    // Two records share one code, so the look-up must show which of them it returns.
    Config().index = ParseIndex({"111000,a,0,d,e,六", "111000,b,0,d,e,second"});
    ads_name coded, plain;
    // One line carries code 111000 and the other carries none; both go on layer 0.
    ASSERT_EQ(acdbGetAdsName(coded, CreateCodedLine({0, 0, 0}, {1, 0, 0}, "111000", nullptr, "0")), Acad::eOk);
    ASSERT_EQ(acdbGetAdsName(plain, CreateCodedLine({0, 0, 0}, {1, 1, 0}, "", nullptr, "0")), Acad::eOk);
    std::string code, featureClass = "x";
    // The look-up returns the entity's own code together with the feature class of its index
    // record.
    EXPECT_TRUE(LookupIndexRecordOfEntity(coded, code, featureClass));
    EXPECT_EQ(code, "111000");
    EXPECT_EQ(featureClass, "六") << "the first record of the code";
    // An entity without a code fails and empties both outputs.
    EXPECT_FALSE(LookupIndexRecordOfEntity(plain, code, featureClass));
    EXPECT_EQ(code, "");
    EXPECT_EQ(featureClass, "");
}

TEST_F(GeoportConfigTest, LoadersReplaceTheirTables) {
    // Only index.ini is written, so the index loader has to fall back to it.
    Write("cvtColor.def", "1,2,3,4\r\n");
    Write("index.ini", "111000,a,0,d,e,f\r\nEND\r\n");
    Write("Work.def", "k,2,3,4,5\r\n");
    LoadColorTable();
    LoadWorkTable();
    EXPECT_EQ(Config().work.size(), 1u);
    EXPECT_EQ(LoadIndexTable(), IndexLoad::kLoaded);
    EXPECT_EQ(Config().index.size(), 1u) << "index.ini stands in for cvtIndex.ini";

    // Changing the colour file and adding cvtIndex.ini show two things: each load reads the folder
    // again, and cvtIndex.ini wins over index.ini once both exist.
    Write("cvtColor.def", "1,2,3,6\r\n");
    Write("cvtIndex.ini", "222000,a,0,d,e,f\r\n");
    LoadColorTable();
    EXPECT_EQ(LookupNamedValue("1,2,3"), 6) << "a reload reads the changed file";
    // The reload replaced the old key rather than adding a second one.
    EXPECT_EQ(Config().colorKeys.size(), 1u);
    EXPECT_EQ(LoadIndexTable(), IndexLoad::kLoaded);
    ASSERT_EQ(Config().index.size(), 1u);
    EXPECT_EQ(Config().index[0].code, "222000");

    LoadWorkTable();
    EXPECT_EQ(Config().work.size(), 1u) << "a reload does not add to the table";
    Remove("cvtColor.def");
    Remove("cvtIndex.ini");
    Remove("index.ini");
    // With the files gone, the tables are emptied rather than left as they were, and the index
    // load reports that nothing was found.
    LoadColorTable();
    EXPECT_TRUE(Config().colorKeys.empty());
    EXPECT_EQ(LoadIndexTable(), IndexLoad::kNotFound);
    EXPECT_TRUE(Config().index.empty());
}

// The tables shipped with the sample town, read by the loaders from the sample folder: every code
// of the town reaches a template of the right kind, with the MapGIS code of its exchange row, and
// every category of the export by category has its template.
TEST_F(GeoportConfigTest, TheSampleTablesCoverTheTown) {
    const std::string samples = std::string(DERO_SOURCE_DIR) + "/samples";
    // The loaders now find the shipped sample tables through the support path.
    platform::cad::SetSupportPath({samples + "/support"});
    ASSERT_TRUE(LoadTemplateData());
    LoadTextStyleTable();
    LoadColorTable();
    LoadExchangeTable();
    LoadWorkTable();
    ASSERT_EQ(LoadIndexTable(), IndexLoad::kLoaded);
    // No load may show a box. Any transcript line beginning with "box" would be a complaint about
    // the shipped tables.
    for (const std::string& line : platform::ui::TranscriptLines())
        EXPECT_FALSE(line.starts_with("box")) << line;

    // Table-driven tables by kind: 1 or 4 points, 2 lines, 3 areas.
    const std::map<std::string, int> tables = {{"ZD", 3}, {"JZD", 1}, {"JZX", 2}, {"FW", 3},
                                               {"ZJ", 4}, {"TB", 3},  {"XZQ", 3}, {"XZDX", 2}};
    for (const auto& [table, kind] : tables) {
        int number = 0;
        // Each table name must find a template whose number equals its kind, for example JZX with
        // 2.
        EXPECT_TRUE(FindTemplateNumber(table, number) && number == kind) << table << " " << number;
    }
    int related = 0;
    std::map<std::string, int> categories;
    for (const AttributeTemplate& t : Config().templates) {
        // Counts the templates whose names begin with "ZD_" and that have entries.
        related += t.name.starts_with("ZD_") && !t.entries.empty();
        ++categories[t.category];
        // An entry without a name or an application would never be written.
        for (const AttributeTemplateEntry& e : t.entries)
            EXPECT_FALSE(e.name.empty() || e.application.empty()) << t.name << " has a field that is never filled";
    }
    EXPECT_EQ(related, 1);
    // Each category named here must belong to exactly one template.
    for (const char* category :
         {"注记", "拐点", "零星", "图斑线", "线状", "权属界线", "行政界线", "行政", "权属", "图斑"})
        EXPECT_EQ(categories[category], 1) << category;
    // The default code an imported object of a category gets; the tables of the table-driven
    // export name none.
    std::map<std::string, std::string> defaults;
    // Keeps one default per category; where a category repeats, the last template's code is kept.
    for (const AttributeTemplate& t : Config().templates)
        defaults[t.category] = t.defaultCode;
    const std::map<std::string, std::string> shipped = {{"拐点", "331000"},
                                                        {"零星", "312000"},
                                                        {"图斑线", "216100"},
                                                        {"线状", "311000"},
                                                        {"权属界线", "333000"},
                                                        {"行政界线", "191600"},
                                                        {"行政", "321000"},
                                                        {"权属", "300000"},
                                                        {"图斑", "310000"},
                                                        {"ZD", ""},
                                                        {"宗地权利人", ""},
                                                        {"JZD", ""},
                                                        {"JZX", ""},
                                                        {"FW", ""},
                                                        {"ZJ", ""},
                                                        {"TB", ""},
                                                        {"XZQ", ""},
                                                        {"XZDX", ""},
                                                        {"GCD", ""},
                                                        {"注记", ""}};
    // The map must equal the shipped list exactly, so a category that is gained or lost also
    // fails.
    EXPECT_EQ(defaults, shipped);

    // Every code of the town; a text is written whatever its code.
    ASSERT_EQ(acDocManager->appContextOpenDocument((samples + "/town.dxf").c_str()), Acad::eOk);
    ads_name all;
    // "X" with no filter selects every entity of the drawing.
    ASSERT_EQ(acedSSGet("X", nullptr, nullptr, nullptr, all), RTNORM);
    Adesk::Int32 length = 0;
    acedSSLength(all, &length);
    std::set<std::string> codes;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name entity;
        std::string code;
        acedSSName(all, i, entity);
        // Codes are gathered in a set, so each distinct code is checked once.
        GetEntityCode(entity, code);
        codes.insert(code);
    }
    acedSSFree(all);
    // More than twenty codes guard against a drawing that failed to open or lost its codes.
    ASSERT_GT(codes.size(), 20u);
    for (const std::string& code : codes) {
        std::string mapgisCode, table;
        // Each code needs an index record whose feature class names a template.
        EXPECT_TRUE(LookupIndexRecord(code, mapgisCode, table)) << code;
        int number = 0;
        EXPECT_TRUE(FindTemplateNumber(table, number)) << code << " " << table;
        const int row = FindTableIndex(code.c_str());
        // A code absent from the exchange table passes. A code that is present must carry the same
        // MapGIS code in both tables.
        if (row >= 0) {
            EXPECT_EQ(mapgisCode, std::string(ExchangeRows()[static_cast<std::size_t>(row)].mapgisCode)) << code;
        }
    }

    // The town's font and colours, and its layers by code.
    EXPECT_EQ(LookupPrefixValue("txt"), 1);
    EXPECT_NE(LookupNamedValue("255,255,255"), 0);
    const auto parcels =
        std::find_if(Config().work.begin(), Config().work.end(), [](const WorkRecord& r) { return r.key == "300000"; });
    // The work record of key 300000 must exist, and it places the code on layer JZD.
    ASSERT_NE(parcels, Config().work.end());
    EXPECT_EQ(parcels->layer, "JZD");
}

}  // namespace
