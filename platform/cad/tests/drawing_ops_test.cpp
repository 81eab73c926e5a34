/*
 * Exercises drawing-level operations of AcDbDatabase: loading linetypes from a definition file,
 * inserting one database into another as a named block, walking and editing dictionaries,
 * extension dictionaries, and the host's working database. Each test builds its own TestDrawing or
 * AcDbDatabase and works on it through the usual open, change and close calls. MakeNestedBlocks
 * builds a source of blocks that insert one another, and Inserted walks the copies with
 * PeekObject, which reads an object without opening it, so the walk needs no close calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cad/ads_entity.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_block_reference.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_dictionary.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_text.h"
#include "platform/cad/db_xrecord.h"
#include "platform/cad/resbuf.h"
#include "test_drawing.h"

namespace {

TEST(CadDrawingOps, LinetypesLoadFromADefinitionFile) {
    TestDrawing drawing;
    // The file mixes a ";;" comment line, CRLF line endings, a complex linetype whose pattern
    // holds a bracketed text element, and a linetype named in non-ASCII text, so each of these
    // parsing paths runs.
    std::string path = ::testing::TempDir() + "cad_linetypes.lin";
    {
        std::ofstream out(path, std::ios::binary);
        out << ";; test linetypes\r\n"
               "*DASHED,Dashed __ __ __\r\n"
               "A,.5,-.25\r\n"
               "*GAS_LINE,Gas line ----GAS----\r\n"
               "A,.5,-.2,[\"GAS\",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25\r\n"
               "*虚线,中文线型\r\n"
               "A,1,-1\r\n";
    }
    AcDbDatabase* db = drawing.db();
    // Names match without regard to case: "dashed" loads the file's DASHED, and asking for DASHED
    // again is then refused as a duplicate rather than reloaded.
    EXPECT_EQ(db->loadLineTypeFile("dashed", path.c_str()), Acad::eOk);
    EXPECT_EQ(db->loadLineTypeFile("DASHED", path.c_str()), Acad::eDuplicateRecordName);
    // A name absent from the file and a file that cannot be opened give different codes, so a
    // caller can tell them apart.
    EXPECT_EQ(db->loadLineTypeFile("HIDDEN", path.c_str()), Acad::eKeyNotFound);
    EXPECT_EQ(db->loadLineTypeFile("DASHED", (path + ".missing").c_str()), Acad::eFileNotFound);
    // The wildcard loads every linetype in the file and still returns eOk although DASHED is
    // already in the table.
    EXPECT_EQ(db->loadLineTypeFile("*", path.c_str()), Acad::eOk);
    AcDbLinetypeTable* table = nullptr;
    ASSERT_EQ(db->getLinetypeTable(table, AcDb::kForRead), Acad::eOk);
    AcDbLinetypeTableRecord* gas = nullptr;
    ASSERT_EQ(table->getAt("gas_line", gas, AcDb::kForRead), Acad::eOk);
    // GAS_LINE's pattern is .5, -.2, the text element, -.25; the three numbers are its dashes, and
    // the pattern length is .5 + .2 + .25 = 0.95, the text adding nothing.
    EXPECT_EQ(gas->numDashes(), 3);  // the text element is not a dash
    EXPECT_DOUBLE_EQ(gas->patternLength(), 0.95);
    // The comment is the text after the first comma of the "*GAS_LINE" header line.
    EXPECT_STREQ(gas->commentsConst(), "Gas line ----GAS----");
    gas->close();
    EXPECT_TRUE(table->has("虚线"));
    table->close();
    std::remove(path.c_str());

    AcDbObjectId id = drawing.Add(new AcDbLine);
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eOk);
    // The entity's linetype is looked up without regard to case, and the name it reports is the
    // record's own spelling.
    ASSERT_EQ(line->setLinetype("Dashed"), Acad::eOk);
    EXPECT_EQ(line->linetypeName(), "DASHED");
    line->close();
}

TEST(CadDrawingOps, InsertCopiesAnotherDrawingAsABlockWithWhatItNeeds) {
    TestDrawing target;
    AcDbDatabase source;
    {
        // Source gets a layer and an application that target lacks, so the insert has to copy both
        // for the circle's layer and XData to resolve in target.
        AcDbLayerTable* layers = nullptr;
        source.getLayerTable(layers, AcDb::kForWrite);
        auto* layer = new AcDbLayerTableRecord;
        layer->setName("JZP");
        AcCmColor red;
        red.setColorIndex(1);
        layer->setColor(red);
        layers->add(layer);
        layer->close();
        layers->close();
        AcDbRegAppTable* apps = nullptr;
        source.getRegAppTable(apps, AcDb::kForWrite);
        auto* app = new AcDbRegAppTableRecord;
        app->setName("miret");
        apps->add(app);
        app->close();
        apps->close();
        auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.5);
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, source.modelSpaceId(), AcDb::kForWrite);
        // The circle goes into source's model space before its layer and XData are set, so both
        // resolve against source's tables.
        ms->appendAcDbEntity(circle);
        circle->setLayer("JZP");
        resbuf* code = acutBuildList(1001, "miret", 1000, "301000", 0);
        ASSERT_EQ(circle->setXData(code), Acad::eOk);
        acutRelRb(code);
        circle->close();
        AcGePoint3dArray pts;
        pts.append(AcGePoint3d(-1, 0, 0));
        pts.append(AcGePoint3d(1, 0, 0));
        // A 2D polyline owns its vertices as separate objects, which checks that owned sub-objects
        // are copied along with their owner.
        auto* pline = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts);
        ms->appendAcDbEntity(pline);
        pline->close();
        ms->close();
    }
    AcDbObjectId blockId;
    // Source's model space entities become the contents of a new block record named JZD_POINT in
    // target.
    ASSERT_EQ(target.db()->insert(blockId, "JZD_POINT", &source), Acad::eOk);
    AcDbObjectId again;
    // Block names compare without regard to case, so a second insert under the lowercase name is a
    // duplicate.
    EXPECT_EQ(target.db()->insert(again, "jzd_point", &source), Acad::eDuplicateRecordName);
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, blockId, AcDb::kForRead), Acad::eOk);
    AcDbObjectIdArray ids = block->entityIds();
    block->close();
    // The copies keep source's order: the circle first, then the polyline.
    ASSERT_EQ(ids.length(), 2);
    AcDbCircle* copy = nullptr;
    ASSERT_EQ(acdbOpenObject(copy, ids[0], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(copy->database(), target.db());
    // The copied circle's layer id points to target's copy of JZP, not to the record in source.
    EXPECT_EQ(copy->layerId().database(), target.db());
    EXPECT_EQ(copy->layerName(), "JZP");
    // The application is found under "MIRET" although registered as "miret"; the first resbuf
    // holds the application name, so its rbnext is the 1000 string.
    resbuf* code = copy->xData("MIRET");
    ASSERT_NE(code, nullptr);
    EXPECT_STREQ(code->rbnext->resval.rstring, "301000");
    acutRelRb(code);
    copy->close();
    AcDb2dPolyline* p2d = nullptr;
    ASSERT_EQ(acdbOpenObject(p2d, ids[1], AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(p2d->vertices().size(), 2u);
    // The vertices are re-homed in target along with their polyline.
    EXPECT_EQ(p2d->vertices()[1]->database(), target.db());
    p2d->close();
    AcDbLayerTable* layers = nullptr;
    target.db()->getLayerTable(layers, AcDb::kForRead);
    AcDbLayerTableRecord* layer = nullptr;
    // The layer arrives in target with its color index 1.
    ASSERT_EQ(layers->getAt("JZP", layer, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(layer->colorIndex(), 1);
    layer->close();
    layers->close();

    // A reference to the new block spans the copied circle.
    auto* ref = new AcDbBlockReference(AcGePoint3d(3400000, 500000, 0), blockId);
    // With the reference at (3400000, 500000), the polyline from x = -1 to 1 sets the minimum x at
    // 3400000 - 1 and the circle of radius 0.5 the maximum y at 500000 + 0.5; the reference is
    // never added to a database, hence the delete.
    AcDbExtents ext;
    ASSERT_EQ(ref->getGeomExtents(ext), Acad::eOk);
    EXPECT_DOUBLE_EQ(ext.minPoint().x, 3400000 - 1);
    EXPECT_DOUBLE_EQ(ext.maxPoint().y, 500000 + 0.5);
    delete ref;
    // A database cannot be inserted into itself.
    EXPECT_EQ(target.db()->insert(again, "SELF", target.db()), Acad::eInvalidInput);
}

// Blocks of a source drawing named NAMES[i], each holding a line and references to the blocks
// INSERTS[i] names; model space refers to the first.
void MakeNestedBlocks(AcDbDatabase& source, const std::vector<std::string>& names,
                      const std::vector<std::vector<int>>& inserts) {
    // All records are added first so that a block's references, made in the second loop, can name
    // any block, a later one, an earlier one or itself, which is how cycles are built.
    std::vector<AcDbObjectId> ids(names.size());
    AcDbBlockTable* table = nullptr;
    // ASSERT_ in this void helper returns only from the helper, so the calling test goes on after
    // a failure here.
    ASSERT_EQ(source.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* block = new AcDbBlockTableRecord;
        block->setName(names[i].c_str());
        ASSERT_EQ(table->add(ids[i], block), Acad::eOk);
        block->close();
    }
    table->close();
    for (std::size_t i = 0; i < names.size(); ++i) {
        AcDbBlockTableRecord* block = nullptr;
        ASSERT_EQ(acdbOpenObject(block, ids[i], AcDb::kForWrite), Acad::eOk);
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
        // Each block's entity 0 is this line, so its references start at entity index 1, in the
        // order INSERTS[i] lists them.
        block->appendAcDbEntity(line);
        line->close();
        for (int inner : inserts[i]) {
            // Each reference sits at (1, 0, 0), so every level of nesting shifts its contents one
            // unit along x.
            auto* ref = new AcDbBlockReference(AcGePoint3d(1, 0, 0), ids[static_cast<std::size_t>(inner)]);
            block->appendAcDbEntity(ref);
            ref->close();
        }
        block->close();
    }
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, source.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    // Model space holds just this one reference, which becomes entity 0 of any block the source is
    // inserted as.
    auto* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), ids[0]);
    ms->appendAcDbEntity(ref);
    ref->close();
    ms->close();
}

// The block the n-th entity (a reference) of a block refers to, or the null id.
AcDbObjectId Inserted(AcDbObjectId blockId, int n) {
    // A missing block, an index past the end, or an entity that is not a block reference each give
    // the null id.
    auto* block = AcDbBlockTableRecord::cast(platform::cad::PeekObject(blockId));
    AcDbObjectIdArray ids = block != nullptr ? block->entityIds() : AcDbObjectIdArray();
    auto* ref = n < ids.length() ? AcDbBlockReference::cast(platform::cad::PeekObject(ids[n])) : nullptr;
    return ref != nullptr ? ref->blockTableRecord() : AcDbObjectId();
}

TEST(CadDrawingOps, InsertCopiesLongChainsAndCyclesOfNestedBlocks) {
    // Twenty thousand blocks each holding the next: copied without a stack frame per level.
    constexpr int kChain = 20000;
    std::vector<std::string> names;
    std::vector<std::vector<int>> inserts;
    // N0 through N19999 each insert the next, and N19999 holds only its line.
    for (int i = 0; i < kChain; ++i) {
        names.push_back("N" + std::to_string(i));
        inserts.push_back(i + 1 < kChain ? std::vector<int>{i + 1} : std::vector<int>{});
    }
    AcDbDatabase source;
    MakeNestedBlocks(source, names, inserts);
    TestDrawing target;
    AcDbObjectId chain;
    ASSERT_EQ(target.db()->insert(chain, "CHAIN", &source), Acad::eOk);
    int depth = 0;
    // The walk starts at the block CHAIN's only reference points to, N0's copy, and follows each
    // copy's entity 1; the last block has no entity 1, so Inserted gives the null id and the loop
    // ends.
    for (AcDbObjectId at = Inserted(chain, 0); !at.isNull(); at = Inserted(at, 1)) {
        auto* block = AcDbBlockTableRecord::cast(platform::cad::PeekObject(at));
        ASSERT_EQ(block->database(), target.db());
        ASSERT_EQ(block->name(), "N" + std::to_string(depth));
        // Each copy keeps its line and its one reference, except the last, which keeps only the
        // line.
        ASSERT_EQ(block->entityIds().length(), depth + 1 < kChain ? 2 : 1);
        ++depth;
    }
    EXPECT_EQ(depth, kChain);
    // Measuring a reference to it stops at the nesting any drawing needs.
    AcDbBlockReference ref(AcGePoint3d(0, 0, 0), chain);
    AcDbExtents ext;
    ASSERT_EQ(ref.getGeomExtents(ext), Acad::eOk);
    EXPECT_GT(ext.maxPoint().x, 100);

    // Blocks that insert each other are copied once, referring to each other's copies.
    AcDbDatabase cyclic;
    // PING inserts PONG, and PONG inserts PING and then itself.
    MakeNestedBlocks(cyclic, {"PING", "PONG"}, {{1}, {0, 1}});
    AcDbObjectId game;
    ASSERT_EQ(target.db()->insert(game, "GAME", &cyclic), Acad::eOk);
    // ping is the copy GAME's reference points to; pong is what ping's entity 1 points to.
    AcDbObjectId ping = Inserted(game, 0), pong = Inserted(ping, 1);
    ASSERT_FALSE(pong.isNull());
    EXPECT_EQ(pong.database(), target.db());
    // PONG's copy refers back to PING's copy and to itself, so each source block was copied once
    // and its references remapped to the copies.
    EXPECT_EQ(Inserted(pong, 1), ping);
    EXPECT_EQ(Inserted(pong, 2), pong);
}

TEST(CadDrawingOps, DictionaryKeysRemovalCollatedWalkAndExtensionDictionaries) {
    TestDrawing drawing;
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(drawing.db()->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    // The named objects dictionary already holds ACAD_GROUP, so these three make four entries.
    for (const char* key : {"zeta", "Alpha", "x_record"}) {
        auto* record = new AcDbXrecord;
        ASSERT_EQ(nod->setAt(key, record, id), Acad::eOk);
        record->close();
    }
    AcDbXrecord unfiled;
    // The empty key is refused, and unfiled, a stack object, never enters the dictionary.
    EXPECT_EQ(nod->setAt("", &unfiled, id), Acad::eInvalidKey);
    std::string sorted, collated;
    AcDbDictionaryIterator* it = nod->newIterator();
    for (; !it->done(); it->next())
        sorted += std::string(it->name()) + ";";
    delete it;
    it = nod->newIterator(AcRx::kDictCollated);
    for (; !it->done(); it->next())
        collated += std::string(it->name()) + ";";
    delete it;
    // The default walk sorts keys without regard to case, while the collated walk here gives them
    // in the order they were added.
    EXPECT_EQ(sorted, "ACAD_GROUP;Alpha;x_record;zeta;");
    EXPECT_EQ(collated, "ACAD_GROUP;zeta;Alpha;x_record;");
    // ZETA finds "zeta" without regard to case; renaming onto ALPHA fails because "Alpha" holds
    // that key in another case.
    EXPECT_TRUE(nod->setName("ZETA", "omega"));
    EXPECT_FALSE(nod->setName("omega", "ALPHA"));  // taken
    AcDbObjectId removed;
    // Removal matches keys without regard to case and hands back the removed entry's id; the same
    // key then finds nothing.
    ASSERT_EQ(nod->remove("X_RECORD", removed), Acad::eOk);
    EXPECT_FALSE(removed.isNull());
    EXPECT_EQ(nod->remove("x_record"), Acad::eKeyNotFound);
    // Renamed, removed and erased entries are found, or not, under their keys as they are now; a
    // double-byte character's trail byte is no letter.
    EXPECT_TRUE(nod->has("OMEGA"));
    EXPECT_FALSE(nod->has("zeta"));
    AcDbObjectId alpha;
    ASSERT_EQ(nod->getAt("alpha", alpha), Acad::eOk);
    AcDbObject* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, alpha, AcDb::kForWrite), Acad::eOk);
    // Erasing the object, rather than removing its entry, is enough for has() to stop finding its
    // key.
    opened->erase();
    opened->close();
    EXPECT_FALSE(nod->has("Alpha"));
    auto* again = new AcDbXrecord;
    // The erased entry's key can be filled again, and getAt then gives the new record's id.
    ASSERT_EQ(nod->setAt("ALPHA", again, id), Acad::eOk);
    again->close();
    EXPECT_EQ(nod->getAt("alpha", alpha), Acad::eOk);
    EXPECT_EQ(alpha, id);
    auto* wide = new AcDbXrecord;
    ASSERT_EQ(nod->setAt("\x81\x61", wide, id), Acad::eOk);
    wide->close();
    EXPECT_TRUE(nod->has("\x81\x61"));
    // The two keys differ only in their second byte, and only the exact bytes match.
    EXPECT_FALSE(nod->has("\x81\x41"));
    nod->close();

    AcDbObjectId lineId = drawing.Add(new AcDbLine);
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, lineId, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(line->createExtensionDictionary(), Acad::eOk);
    // A second extension dictionary is refused, and the first stays.
    EXPECT_EQ(line->createExtensionDictionary(), Acad::eAlreadyInDb);
    AcDbObjectId xdict = line->extensionDictionary();
    line->close();
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(acdbOpenObject(dict, xdict, AcDb::kForRead), Acad::eOk);
    // The extension dictionary is owned by the line it was created on.
    EXPECT_EQ(dict->ownerId(), lineId);
    dict->close();
    ads_name name;
    acdbGetAdsName(name, lineId);
    resbuf* list = acdbEntGet(name);
    bool sawXdict = false;
    // The entity list carries the extension dictionary as a 360 group; the flag follows the last
    // 360 in the list, which has to be xdict.
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 360) {
            AcDbObjectId ref;
            acdbGetObjectId(ref, rb->resval.rlname);
            sawXdict = ref == xdict;
        }
    EXPECT_TRUE(sawXdict);
    acutRelRb(list);
}

TEST(CadDrawingOps, WorkingDatabaseIsNeverNullAndForgetsADestroyedDrawing) {
    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    // The host has a working database before any test sets one.
    AcDbDatabase* before = services->workingDatabase();
    ASSERT_NE(before, nullptr);
    {
        // The temporary drawing is the working database only until the end of this scope, when it
        // is destroyed.
        auto temporary = std::make_unique<AcDbDatabase>();
        services->setWorkingDatabase(temporary.get());
        EXPECT_EQ(services->workingDatabase(), temporary.get());
    }
    // After the destruction the services give a live database with a model space.
    AcDbDatabase* after = services->workingDatabase();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->modelSpaceId().isValid());
    // A drawing without defaults has the bare tables for a reader to fill.
    AcDbDatabase bare(false);
    // Passing false builds no model space and no group dictionary, while the layer table still
    // exists.
    EXPECT_TRUE(bare.modelSpaceId().isNull());
    EXPECT_FALSE(bare.layerTableId().isNull());
    EXPECT_TRUE(bare.groupDictionaryId().isNull());
}

}  // namespace
