// Files cut short or garbled are refused with the line at fault, and the drawing they were to
// replace stays as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dxf_sample_drawing.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/cad/db_text.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_writer.h"
#include "platform/text/encoding.h"

namespace {

namespace fs = std::filesystem;

TEST(DxfBadInput, CutOrGarbledDrawingsAreRefusedCleanly) {
    TestDrawing d;
    dxftest::BuildSample(d);
    // The sample drawing is written once; each case below reads a damaged copy of this text.
    const std::string text = platform::cad::WriteDxf(*d.db());

    // Cut every few hundred bytes: never read as a drawing, never a crash or a leak.
    for (std::size_t cut = 0; cut < text.size(); cut += 97) {
        AcDbDatabase db(false, true);
        std::string error;
        EXPECT_FALSE(platform::cad::ReadDxf(text.substr(0, cut), db, error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
    }

    // Bytes overwritten here and there: refused or read, but always cleanly.
    for (std::size_t at = 5; at < text.size(); at += 131) {
        std::string garbled = text;
        // Up to four bytes from position at onward are replaced, clamped at the end of the text,
        // each taken from the five-byte pattern by its position modulo 5.
        for (std::size_t k = at; k < std::min(garbled.size(), at + 4); ++k)
            garbled[k] = static_cast<char>("\x81Z\n-9"[k % 5]);
        AcDbDatabase db(false, true);
        std::string error;
        if (!platform::cad::ReadDxf(garbled, db, error)) {
            // Garbling may still leave a readable drawing, so only a refusal is checked, and its
            // message must start with "line ".
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        }
    }
}

TEST(DxfBadInput, ErrorsNameTheLineAndLeaveTheDrawingAlone) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"  0\nSECTION\n  2\nENTITIES\nxyz\nLINE\n", "line 5: a group code was expected"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n20\n 10\n1.5\n 20\nabc\n  0\nENDSEC\n  0\nEOF\n",
         "line 11: \"abc\" is not a number"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 20\n1\n  0\nENDSEC\n  0\nEOF\n", "line 7: coordinate group 20"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nVERTEX\n  0\nENDSEC\n  0\nEOF\n", "line 5: a VERTEX outside a POLYLINE"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  0\nENDSEC\n", "the file ends before its EOF marker"},
        {"AutoCAD Binary DXF\r\n", "binary DXF"},
    };
    for (const Case& c : cases) {
        AcDbDatabase db(false, true);
        std::string error;
        EXPECT_FALSE(platform::cad::ReadDxf(c.text, db, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    // Through the database: the open drawing keeps its objects and ids when a read fails.
    fs::path file = fs::temp_directory_path() / ("bad_" + std::to_string(::getpid()) + ".dxf");
    std::ofstream(file) << cases[1].text;
    TestDrawing d;
    dxftest::SampleIds ids = dxftest::BuildSample(d);
    // The failed read must leave the open drawing as it was: the checks after it expect the
    // sample's line unerased and userr1 at 500.
    EXPECT_EQ(d.db()->readDwgFile(file.string().c_str()), Acad::eInvalidDxfCode);
    // readDwgFile returns only a status, so the reason is fetched separately through
    // LastDrawingFileError.
    EXPECT_NE(platform::cad::LastDrawingFileError().find("line 11"), std::string::npos);
    EXPECT_FALSE(ids.line.isErased());
    EXPECT_EQ(d.db()->userr1(), 500);
    fs::remove(file);

    // A small R12 drawing without handles, tables or block records is still a whole drawing.
    AcDbDatabase db(false, true);
    std::string error;
    // Only an ENTITIES section with one LINE: the reader supplies the model space and a current
    // layer, and the line keeps its layer name WALL.
    ASSERT_TRUE(
        platform::cad::ReadDxf("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nWALL\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                               "  0\nENDSEC\n  0\nEOF\n",
                               db, error))
        << error;
    auto* ms = AcDbBlockTableRecord::cast(platform::cad::PeekObject(db.modelSpaceId()));
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms->entityIds().length(), 1);
    EXPECT_EQ(AcDbEntity::cast(platform::cad::PeekObject(ms->entityIds()[0]))->layerName(), "WALL");
    EXPECT_FALSE(db.clayer().isNull());
}

// Runs a Python script with the system's ezdxf in folder; gives what it printed.
std::string Python(const fs::path& folder, const std::string& script) {
    // The script is written to check.py in folder and run there with /usr/bin/python3; stdout and
    // stderr both go to check.txt, so a missing ezdxf or a traceback comes back as the returned
    // text and fails the comparison, and the exit status of std::system is not looked at.
    std::ofstream(folder / "check.py") << script;
    std::system(("cd '" + folder.string() + "' && /usr/bin/python3 check.py > check.txt 2>&1").c_str());
    std::ifstream in(folder / "check.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Line(const std::string& handle, const std::string& xdata) {
    // Builds a LINE from (0, 0) to (1, 1) on layer 0 with the given handle, 14 lines, followed by
    // the raw XData text.
    return "  0\nLINE\n  5\n" + handle + "\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n" + xdata;
}

TEST(DxfBadInput, MalformedExtendedDataItemsAreLeftOutAndSaid) {
    // Bad items on each line; the items around them and the other applications' data stay (a
    // whole number past its code's range is kept as read, as other programs write them).
    const std::string text = "  0\nSECTION\n  2\nENTITIES\n" +
                             Line("2F", "1001\nKEEP\n1000\nkept\n1001\nAPP\n1000\nbefore\n1004\nABC\n1000\nafter\n") +
                             Line("30", "1001\nAPP\n1070\n1\n1002\n{\n1000\nopen\n1001\nKEEP\n1000\nkept\n") +
                             Line("31", "1001\nAPP\n1071\n2147483648\n1071\n99999999999999999999\n") +
                             Line("32", "1001\nAPP\n1000\n" + std::string(256, 'a') + "\n1002\n}\n1000\nshort\n") +
                             Line("33", "1001\nAPP\n1010\n1\n1020\ny\n1030\n3\n1040\nnan?\n1005\n2F\n") +
                             "  0\nENDSEC\n  0\nEOF\n";
    AcDbDatabase db(false, true);
    std::string error;
    std::vector<std::string> notes;
    // notes collects what was left out while the read itself succeeds.
    ASSERT_TRUE(platform::cad::ReadDxf(text, db, error, &notes)) << error;
    const std::string item = ": an item of the extended data of \"APP\" on the LINE ";
    // Each note gives the line, the application, the entity's handle and the reason; one entity
    // can draw several notes, as 32 and 33 do.
    const std::vector<std::string> expected = {
        "line 27" + item + "2F is left out, the rest kept: binary data of odd length",
        "line 49" + item + "30 is left out, the rest kept: an opening brace (1002) without its closing one",
        "line 75" + item + "31 is left out, the rest kept: \"99999999999999999999\" is not a whole number (group 1071)",
        "line 93" + item + "32 is left out, the rest kept: a string (1000) of 256 bytes, above 255",
        "line 95" + item + "32 is left out, the rest kept: a closing brace (1002) without its opening one",
        "line 115" + item + "33 is left out, the rest kept: \"y\" is not a number (group 1020)",
        "line 121" + item + "33 is left out, the rest kept: \"nan?\" is not a number (group 1040)",
    };
    EXPECT_EQ(notes, expected);

    // Saved, the drawing opens again with nothing to say, and ezdxf reads what was kept.
    const std::string saved = platform::cad::WriteDxf(db);
    AcDbDatabase again(false, true);
    notes.clear();
    ASSERT_TRUE(platform::cad::ReadDxf(saved, again, error, &notes)) << error;
    // Only the kept items were written, so a second read has nothing to report.
    EXPECT_TRUE(notes.empty());
    const fs::path folder = fs::temp_directory_path() / ("xdata_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "saved.dxf") << saved;
    // Prints each entity's handle and its XData per application, then any audit error prefixed
    // AUDIT, so an audit complaint breaks the expected text.
    const std::string out = Python(folder, R"(
import ezdxf
doc = ezdxf.readfile('saved.dxf')
for e in doc.modelspace():
    print(e.dxf.handle, [[tuple(t) for t in tags] for tags in e.xdata.data.values()])
for e in doc.audit().errors:
    print('AUDIT', e.message)
)");
    fs::remove_all(folder);
    // In 33 the bad 1020 takes the whole point with it, 1010 and 1030 included, leaving only the
    // 1005; in 31, 2147483648, one past the largest 32-bit signed value, stays, while the 20-digit
    // number, beyond even 64-bit range, is dropped.
    EXPECT_EQ(out,
              "2F [[(1001, 'KEEP'), (1000, 'kept')], [(1001, 'APP'), (1000, 'before'), (1000, 'after')]]\n"
              "30 [[(1001, 'APP'), (1070, 1), (1000, 'open')], [(1001, 'KEEP'), (1000, 'kept')]]\n"
              "31 [[(1001, 'APP'), (1071, 2147483648)]]\n"
              "32 [[(1001, 'APP'), (1000, 'short')]]\n"
              "33 [[(1001, 'APP'), (1005, '2F')]]\n");
}

// Drawings of R2007 and later are UTF-8 by their version; some converters write them in their code
// page all the same.
TEST(DxfBadInput, TextNotUtf8InAnR2007DrawingIsReadInItsCodePage) {
    // Builds an AC1021 drawing whose header names the code page ANSI_936, then one TEXT per pair
    // with the layer and value bytes as given; the header and section opening take 18 lines and
    // each TEXT 12.
    auto drawing = [](const std::vector<std::pair<std::string, std::string>>& texts) {
        std::string text =
            "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  9\n$DWGCODEPAGE\n  3\nANSI_936\n"
            "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
        for (const auto& [layer, value] : texts)
            text += "  0\nTEXT\n  8\n" + layer + "\n 10\n0\n 20\n0\n 40\n1\n  1\n" + value + "\n";
        return text + "  0\nENDSEC\n  0\nEOF\n";
    };
    // Reads the text into db, collecting notes, and returns each model space entity as
    // "layer/value"; every entity in these drawings is a TEXT.
    auto read = [](const std::string& text, AcDbDatabase& db, std::vector<std::string>& notes) {
        std::string error;
        EXPECT_TRUE(platform::cad::ReadDxf(text, db, error, &notes)) << error;
        std::vector<std::string> values;
        auto* ms = AcDbBlockTableRecord::cast(platform::cad::PeekObject(db.modelSpaceId()));
        for (const auto& id : ms->entityIds()) {
            auto* entity = AcDbText::cast(platform::cad::PeekObject(id));
            values.push_back(entity->layerName() + "/" + entity->textStringConst());
        }
        return values;
    };
    using platform::text::GbkToUtf8;

    // A converter's: every value in GBK (the literals here are), one of them ("位") well-formed
    // UTF-8 as well, which is read in GBK with the others.
    AcDbDatabase converted(false, true);
    std::vector<std::string> notes;
    EXPECT_EQ(read(drawing({{"宗地", "界址点"}, {"宗地", "位"}}), converted, notes),
              (std::vector<std::string>{"宗地/界址点", "宗地/位"}));
    EXPECT_EQ(notes, std::vector<std::string>{"line 21: 3 of the 4 text values of this AC1021 drawing are not "
                                              "UTF-8; all are read in its code page ANSI_936"});

    // Mostly UTF-8, one value in GBK: each is read as it is.
    AcDbDatabase mixed(false, true);
    notes.clear();
    EXPECT_EQ(read(drawing({{GbkToUtf8("宗地"), GbkToUtf8("界址点")}, {GbkToUtf8("宗地"), "房屋"}}), mixed, notes),
              (std::vector<std::string>{"宗地/界址点", "宗地/房屋"}));
    EXPECT_EQ(notes, std::vector<std::string>{"line 41: 1 of the 4 text values of this AC1021 drawing are not "
                                              "UTF-8; they are read in its code page ANSI_936"});

    // Saved, the converter's drawing opens again as it was, here and in ezdxf.
    const std::string saved = platform::cad::WriteDxf(converted);
    AcDbDatabase again(false, true);
    notes.clear();
    EXPECT_EQ(read(saved, again, notes), (std::vector<std::string>{"宗地/界址点", "宗地/位"}));
    EXPECT_TRUE(notes.empty());
    const fs::path folder = fs::temp_directory_path() / ("utf8_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "saved.dxf") << saved;
    // The script's literals are converted from this source's GBK to UTF-8, so Python compares them
    // with what ezdxf read as text of one encoding.
    const std::string out = Python(folder, GbkToUtf8(R"(
import ezdxf
doc = ezdxf.readfile('saved.dxf')
print([(e.dxf.layer, e.dxf.text) for e in doc.modelspace()] == [('宗地', '界址点'), ('宗地', '位')])
)"));
    fs::remove_all(folder);
    EXPECT_EQ(out, "True\n");
}

std::size_t ModelSpaceSize(const AcDbDatabase& db) {
    // Counts model space entities, 0 when the drawing has no model space record.
    auto* ms = AcDbBlockTableRecord::cast(platform::cad::PeekObject(db.modelSpaceId()));
    return ms != nullptr ? static_cast<std::size_t>(ms->entityIds().length()) : 0;
}

TEST(DxfBadInput, TheRecordOwningTheEntitiesIsTheModelSpace) {
    // Made by data/make_damaged_drawings.py: the model space's record renamed "*U999".
    std::ifstream in(DERO_SOURCE_DIR "/platform/cad/tests/data/model_space_renamed.dxf");
    const std::string renamed{std::istreambuf_iterator<char>(in), {}};
    AcDbDatabase db(false, true);
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(platform::cad::ReadDxf(renamed, db, error, &notes)) << error;
    EXPECT_EQ(notes, std::vector<std::string>{
                         "line 1653: the BLOCK_RECORD \"*U999\" owns the entities of the ENTITIES section and "
                         "the drawing has no model space; it is taken as the model space"});
    // The renamed record is taken as model space with its three entities, and a written and reread
    // copy needs no such repair.
    EXPECT_EQ(ModelSpaceSize(db), 3u);
    AcDbDatabase again(false, true);
    notes.clear();
    ASSERT_TRUE(platform::cad::ReadDxf(platform::cad::WriteDxf(db), again, error, &notes)) << error;
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(ModelSpaceSize(again), 3u);

    // Where no one record can be the model space, the drawing says why, and keeps the blocks.
    const std::string records =
        "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nBLOCK_RECORD\n  0\nBLOCK_RECORD\n  5\n10\n  2\n*U1\n"
        "  0\nBLOCK_RECORD\n  5\n11\n  2\n*U2\n  0\nENDTAB\n  0\nENDSEC\n";
    const std::string line = "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n";
    struct Case {
        std::string text;
        const char* note;
    };
    const Case cases[] = {
        {records + "  0\nSECTION\n  2\nENTITIES\n" + line + "330\n10\n" + line + "330\n11\n  0\nENDSEC\n  0\nEOF\n",
         "line 43: the drawing has no model space, and the entities of its ENTITIES section name the block "
         "records 10 and 11 as their owners; neither is taken as the model space, which is left empty"},
        {records + "  0\nSECTION\n  2\nENTITIES\n" + line +
             "330\n10\n  0\nINSERT\n  8\n0\n  2\n*U1\n 10\n0\n 20\n0\n"
             "  0\nENDSEC\n  0\nEOF\n",
         "line 29: the drawing has no model space, and the entities of its ENTITIES section belong to the "
         "block \"*U1\", which is inserted at line 43; it is kept as a block, and the model space is left empty"},
    };
    for (const Case& c : cases) {
        AcDbDatabase kept(false, true);
        notes.clear();
        ASSERT_TRUE(platform::cad::ReadDxf(c.text, kept, error, &notes)) << error;
        EXPECT_EQ(notes, std::vector<std::string>{c.note});
        AcDbObjectId block;
        AcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(kept.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
        // In both cases *U1 survives as a block holding the one LINE that names handle 10 as its
        // owner.
        EXPECT_EQ(blocks->getAt("*U1", block), Acad::eOk);
        blocks->close();
        EXPECT_EQ(AcDbBlockTableRecord::cast(platform::cad::PeekObject(block))->entityIds().length(), 1);
    }
}

}  // namespace
