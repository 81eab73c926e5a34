/*
 * Base of every database object: the stub ties the object to its database, id and erased flag,
 * while the object keeps its own open state. acdbOpenAcDbObject grants one writer or up to 256
 * readers; beginModify, used only while open for write, tells observers before a change, and close
 * tells them after it. XData is kept packed, while reactor ids and the extension dictionary live
 * in a links block made only when needed. handOverTo puts a new object behind an existing stub.
 */
#include "platform/cad/db_object.h"

#include <cstdlib>
#include <cstring>

#include "platform/cad/db_database.h"
#include "platform/cad/db_dictionary.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/resbuf.h"
#include "platform/cad/xdata_rules.h"

using platform::cad::DxfTag;
using platform::cad::ObjectStub;
using platform::cad::XDataApp;

namespace platform::cad {
// Gives the object behind an id without opening it, or null when the id has no stub.
AcDbObject* PeekObject(AcDbObjectId id) { return id.stub() != nullptr ? id.stub()->object.get() : nullptr; }
}  // namespace platform::cad

DERO_RX_DEFINE_MEMBERS(AcDbObject, "", AcRxObject)

AcDbObject::AcDbObject(const AcDbObject& other) : AcRxObject(other), xdata_(other.xdata_) {
    // A copy is a new, non-resident object: no id, owner, open state, reactors or dictionary.
}

AcDbObject::~AcDbObject() = default;

AcDbObject* AcDbObject::peek(AcDbObjectId id) { return platform::cad::PeekObject(id); }

// Sets the owner without any open check and without telling observers.
Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId owner) {
    ownerId_ = owner;
    return Acad::eOk;
}

AcDbDatabase* AcDbObject::database() const { return stub_ != nullptr ? stub_->database : nullptr; }

AcDbHandle AcDbObject::objectHandle() const { return stub_ != nullptr ? AcDbHandle(stub_->handle) : AcDbHandle(); }

// The checks run in order: null id, missing object, erased (unless openErased), then already open
// for write, which refuses both modes.
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    object = nullptr;
    ObjectStub* stub = id.stub();
    if (stub == nullptr)
        return Acad::eNullObjectId;
    AcDbObject* obj = stub->object.get();
    if (obj == nullptr)
        return Acad::eNullObjectPointer;
    if (stub->erased && !openErased)
        return Acad::eWasErased;
    if (obj->writing_)
        return Acad::eWasOpenForWrite;
    if (mode == AcDb::kForWrite) {
        // Writing needs no readers; reading is refused only while a writer holds the object.
        if (obj->readers_ > 0)
            return Acad::eWasOpenForRead;
        // Entities on a locked layer can be read but not changed.
        if (auto* ent = AcDbEntity::cast(obj)) {
            auto* layer = AcDbLayerTableRecord::cast(platform::cad::PeekObject(ent->layerId()));
            if (layer != nullptr && layer->isLocked())
                return Acad::eOnLockedLayer;
        }
        obj->writing_ = true;
        // These flags track one opening, so they start clear each time the object is opened for
        // write.
        obj->modifiedThisOpen_ = false;
        obj->changedBeyondXData_ = false;
        stub->database->objects().NoteOpened();
    } else {
        if (obj->readers_ >= 256)
            return Acad::eAtMaxReaders;
        // Only the first reader notes an opening, so the database counts open objects, not
        // readers.
        if (obj->readers_++ == 0)
            stub->database->objects().NoteOpened();
    }
    object = obj;
    return Acad::eOk;
}

// An object outside a database is deleted here, so its pointer must not be used after close.
Acad::ErrorStatus AcDbObject::close() {
    if (stub_ == nullptr) {
        // Closing an object that never entered a database ends its life, as on the host.
        delete this;
        return Acad::eOk;
    }
    if (writing_) {
        writing_ = false;
        stub_->database->objects().NoteClosed();
        // ObjectModified is sent only if something changed during this opening.
        if (modifiedThisOpen_) {
            modifiedThisOpen_ = false;
            for (auto* observer : stub_->database->observers())
                observer->ObjectModified(*this);
        }
        return Acad::eOk;
    }
    if (readers_ > 0) {
        if (--readers_ == 0)
            stub_->database->objects().NoteClosed();
        return Acad::eOk;
    }
    // Reached only when the object is open neither for write nor for read.
    return Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
    if (stub_ == nullptr)
        return Acad::eOk;
    if (writing_)
        return Acad::eWasOpenForWrite;
    if (readers_ == 0)
        return Acad::eNotOpenForRead;
    // Only a sole reader can upgrade. The open count stays as it is, because the object stays
    // open.
    if (readers_ > 1)
        return Acad::eHadMultipleReaders;
    readers_ = 0;
    writing_ = true;
    modifiedThisOpen_ = false;
    changedBeyondXData_ = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if (stub_ == nullptr)
        return Acad::eOk;
    if (!writing_)
        return Acad::eNotOpenForWrite;
    // Closing first sends ObjectModified and notes the close, then the object is reopened as a
    // single reader, so the open count ends unchanged.
    close();
    readers_ = 1;
    stub_->database->objects().NoteOpened();
    return Acad::eOk;
}

// An object outside a database can always be read and written.
bool AcDbObject::isReadEnabled() const { return stub_ == nullptr || writing_ || readers_ > 0; }

bool AcDbObject::isWriteEnabled() const { return stub_ == nullptr || writing_; }

bool AcDbObject::isErased() const { return stub_ != nullptr && stub_->erased; }

bool AcDbObject::beginModify() {
    if (stub_ != nullptr) {
        if (!writing_)
            return false;
        // Also after XData changes of this opening: a journal that kept only the XData keeps the
        // rest now, while it is still as it was.
        if (!modifiedThisOpen_ || !changedBeyondXData_) {
            modifiedThisOpen_ = true;
            for (auto* observer : stub_->database->observers())
                observer->ObjectWillBeModified(*this);
        }
    }
    changedBeyondXData_ = true;
    return true;
}

bool AcDbObject::beginModifyXData() {
    if (stub_ == nullptr)
        return true;
    if (!writing_)
        return false;
    // Observers are told only if nothing has changed yet this opening. changedBeyondXData_ stays
    // false, so a later full change is still announced.
    if (!modifiedThisOpen_) {
        modifiedThisOpen_ = true;
        for (auto* observer : stub_->database->observers())
            observer->ObjectXDataWillBeModified(*this);
    }
    return true;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    if (stub_ == nullptr)
        return Acad::eNotInDatabase;
    if (!writing_)
        return Acad::eNotOpenForWrite;
    // Erasing an erased object, or unerasing one that is not erased, is an error and changes
    // nothing.
    if (stub_->erased == erasing)
        return erasing ? Acad::eWasErased : Acad::eWasNotErased;
    // Called before the flag changes, so observers see the object as it was.
    beginModify();
    stub_->erased = erasing;
    for (auto* observer : stub_->database->observers())
        observer->ObjectErased(*this, erasing);
    return Acad::eOk;
}

resbuf* AcDbObject::xData(const char* app) const {
    // Straight from the packed items: codes are read for every feature.
    resbuf* head = nullptr;
    resbuf** link = &head;
    if (app != nullptr) {
        platform::cad::XDataAppView entry;
        // If the named application is absent, the result is null. If building the chain fails, the
        // part already built is released and null is returned, so the caller never gets a partial
        // chain.
        if (xdata_.Find(app, entry) && !platform::cad::AppendXDataResbufs(entry, link)) {
            acutRelRb(head);
            return nullptr;
        }
        return head;
    }
    for (const platform::cad::XDataAppView& entry : xdata_) {
        if (!platform::cad::AppendXDataResbufs(entry, link)) {
            acutRelRb(head);
            return nullptr;
        }
    }
    return head;
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* chain) {
    // An object outside a database parses against the working database.
    AcDbDatabase* db = database() != nullptr ? database() : acdbHostApplicationServices()->workingDatabase();
    // Most calls replace the items of an application the object already has, so the list the
    // chain is parsed into is not kept by the object: its room serves the next call (taken, not
    // shared, so that a call made while this one runs has a list of its own).
    thread_local std::vector<XDataApp> spare __attribute__((tls_model("initial-exec")));
    // The spare list is taken and cleared, and its room is handed back afterwards even when
    // parsing or setting fails.
    std::vector<XDataApp> apps = std::move(spare);
    apps.clear();
    Acad::ErrorStatus es = platform::cad::ParseXData(db, chain, apps);
    if (es == Acad::eOk)
        es = setXDataApps(std::move(apps));
    apps.clear();
    spare = std::move(apps);
    return es;
}

Acad::ErrorStatus AcDbObject::setXDataApps(const std::vector<XDataApp>& apps) {
    // Copies the list and goes through the moving overload, so both paths check and merge the same
    // way.
    return setXDataApps(std::vector<XDataApp>(apps));
}

Acad::ErrorStatus AcDbObject::setXDataApps(std::vector<XDataApp>&& apps) {
    // The size check comes before beginModifyXData, so a refused list tells observers nothing.
    if (!xdata_.MergedFits(apps))
        return Acad::eXdataSizeExceeded;
    if (!beginModifyXData())
        return Acad::eNotOpenForWrite;
    xdata_.Merge(std::move(apps));
    return Acad::eOk;
}

// Reactor lists change as bookkeeping of other objects (a group gaining a member), also while
// this object is closed; observers still hear of it, so that a journal can put it back.
template <typename F>
void AcDbObject::changeBookkeeping(F&& change) {
    // Open for write, the change goes through the normal beginModify path; outside a database
    // there is no one to tell.
    if (stub_ == nullptr || writing_) {
        if (writing_)
            beginModify();
        change();
        return;
    }
    for (auto* observer : stub_->database->observers())
        observer->ObjectWillBeModified(*this);
    change();
    for (auto* observer : stub_->database->observers())
        observer->ObjectModified(*this);
}

const AcDbObjectIdArray& AcDbObject::persistentReactorIds() const {
    static const AcDbObjectIdArray none;
    // With no links block, an empty shared array stands in, so callers always get an array.
    return links_ != nullptr ? links_->reactors : none;
}

platform::cad::ObjectLinks& AcDbObject::links() {
    // The links block is created on first use.
    if (links_ == nullptr)
        links_ = std::make_unique<platform::cad::ObjectLinks>();
    return *links_;
}

void AcDbObject::setLinks(const AcDbObjectIdArray& reactors, AcDbObjectId extDict) {
    // With no reactors and no dictionary, the block is freed, not kept empty.
    if (reactors.isEmpty() && extDict.isNull()) {
        links_.reset();
        return;
    }
    links().reactors = reactors;
    links_->extDict = extDict;
}

const AcDbVoidPtrArray* AcDbObject::reactors() const {
    // Our host has persistent reactors only; each is handed out as its object's stub.
    thread_local AcDbVoidPtrArray handedOut;
    // The array is reused per thread, so the pointer returned stays valid only until the next call
    // on that thread.
    handedOut.setLogicalLength(0);
    const AcDbObjectIdArray& ids = persistentReactorIds();
    for (int i = 0; i < ids.length(); ++i)
        handedOut.append(ids[i].stub());
    return &handedOut;
}

// Any non-null pointer counts as persistent, since reactors() hands out only stubs.
bool acdbIsPersistentReactor(void* reactor) { return reactor != nullptr; }

AcDbObjectId acdbPersistentReactorObjectId(void* reactor) {
    return AcDbObjectId(static_cast<platform::cad::ObjectStub*>(reactor));
}

void AcDbObject::addPersistentReactor(AcDbObjectId reactor) {
    // Adding a reactor that is already there does nothing and tells no one.
    if (!persistentReactorIds().contains(reactor))
        changeBookkeeping([&] { links().reactors.append(reactor); });
}

Acad::ErrorStatus AcDbObject::removePersistentReactor(AcDbObjectId reactor) {
    if (!persistentReactorIds().contains(reactor))
        return Acad::eKeyNotFound;
    changeBookkeeping([&] { links().reactors.remove(reactor); });
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::createExtensionDictionary() {
    if (stub_ == nullptr)
        return Acad::eNotInDatabase;
    // An object that already has a dictionary keeps it, and the call reports eAlreadyInDb.
    if (!extensionDictionary().isNull())
        return Acad::eAlreadyInDb;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    auto* dict = new AcDbDictionary;
    dict->setOwnerId(objectId());
    AcDbObjectId id;
    Acad::ErrorStatus es = stub_->database->addAcDbObject(id, dict);
    if (es != Acad::eOk) {
        // If the dictionary could not be added, it is deleted here, and no link is set.
        delete dict;
        return es;
    }
    links().extDict = id;
    dict->close();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::setExtensionDictionary(AcDbObjectId dictionary) {
    if (!dictionary.isNull() && AcDbDictionary::cast(platform::cad::PeekObject(dictionary)) == nullptr)
        return Acad::eWrongObjectType;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // Clearing when no links block exists leaves none allocated.
    if (!dictionary.isNull() || links_ != nullptr)
        links().extDict = dictionary;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::handOverTo(AcDbObject* newObject, bool keepXData, bool keepExtDict) {
    if (newObject == nullptr)
        return Acad::eNullObjectPointer;
    if (newObject == this)
        return Acad::eSelfReference;
    if (stub_ == nullptr)
        return Acad::eNotInDatabase;
    if (!writing_)
        return Acad::eNotOpenForWrite;
    if (newObject->stub_ != nullptr)
        return Acad::eAlreadyInDb;
    beginModify();
    ObjectStub* stub = stub_;
    // Released before the reset so the stub's pointer does not delete this object; the caller
    // deletes it on eObjectToBeDeleted.
    stub->object.release();  // the caller deletes this object
    stub->object.reset(newObject);
    newObject->stub_ = stub;
    newObject->ownerId_ = ownerId_;
    // Without keepExtDict, the new object keeps the dictionary id it already had.
    newObject->setLinks(persistentReactorIds(), keepExtDict ? extensionDictionary() : newObject->extensionDictionary());
    if (keepXData)
        newObject->xdata_ = xdata_;
    // The new object is left open for write and marked changed, so its close sends ObjectModified.
    newObject->writing_ = true;
    newObject->modifiedThisOpen_ = true;
    newObject->changedBeyondXData_ = true;
    // This object is cut off from the stub, so it no longer counts as open or as in the database.
    stub_ = nullptr;
    writing_ = false;
    readers_ = 0;
    newObject->objectAppended();
    for (auto* observer : stub->database->observers())
        observer->ObjectAppended(*newObject);
    return Acad::eObjectToBeDeleted;
}

void AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
    // Writes the handle first, then the reactors and the extension dictionary, each inside a 102
    // bracket, and last the owner as a 330.
    filer->writeString(5, objectHandle().text());
    if (!persistentReactorIds().isEmpty()) {
        filer->writeString(102, "{ACAD_REACTORS");
        for (const auto& id : persistentReactorIds())
            filer->writeObjectId(330, id);
        filer->writeString(102, "}");
    }
    if (!extensionDictionary().isNull()) {
        filer->writeString(102, "{ACAD_XDICTIONARY");
        filer->writeObjectId(360, extensionDictionary());
        filer->writeString(102, "}");
    }
    filer->writeObjectId(330, ownerId_);
}

Acad::ErrorStatus AcDbObject::dxfInFields(const AcDbDxfFiler* /*filer*/) {
    // Identity (handle, owner, reactors) is not changed through a definition list.
    return beginModify() ? Acad::eOk : Acad::eNotOpenForWrite;
}

// By default an object has no sub-objects, so the array is left as given.
void AcDbObject::subObjectIds(AcDbObjectIdArray& /*ids*/) const {}
