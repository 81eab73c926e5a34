/*
 * Keeps the open drawings, which one is current, and the reactors told of document events.
 * AcApDocManager owns each AcApDocument in documents_. Making a document current also sets the
 * host's working database. Opening goes through adopt: it appends the document, makes it current,
 * tells reactors, broadcasts the load message to modules and activates it. Closing tells reactors
 * and modules first, then frees the document and picks another. Each reactor is stored with the
 * module that added it, runs inside that module's scope, and is dropped when the module is cleaned
 * up. Locks are a plain count per document.
 */
#include "platform/cad/documents.h"

#include <algorithm>

#include "platform/cad/command_processor.h"
#include "platform/cad/command_stack.h"
#include "platform/cad/db_database.h"
#include "platform/cad/lisp_functions.h"
#include "platform/cad/rx_dynamic_linker.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/resources.h"
#include "platform/win/path_mapping.h"

namespace {

// The title is the text after the last separator GbkFindLastSeparator finds; with none, the whole
// name is the title.
std::string TitleOf(const std::string& fileName) {
    std::size_t slash = platform::text::GbkFindLastSeparator(fileName);
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Registered as a module cleanup so that reactors a module added are removed along with it.
int RemoveLeftReactors(const void* module) { return acDocManager->removeReactorsOf(module); }

}  // namespace

// Any held lock reports kWrite, whatever mode it was taken with; the argument is ignored.
AcAp::DocLockMode AcApDocument::lockMode(bool) const { return lockCount_ > 0 ? AcAp::kWrite : AcAp::kNone; }

AcApDocManager* acDocManagerPtr() {
    // Built once on first use, with the cleanup hook registered in the same step; the manager is
    // not freed here.
    static AcApDocManager* manager = [] {
        platform::cad::AddModuleCleanup(RemoveLeftReactors);
        return new AcApDocManager;
    }();
    return manager;
}

AcApDocument* curDoc() { return acDocManager->curDocument(); }

// The raw pointers stay valid only until their document is closed.
std::vector<AcApDocument*> AcApDocManager::documents() const {
    std::vector<AcApDocument*> docs;
    for (auto& d : documents_)
        docs.push_back(d.get());
    return docs;
}

template <typename F>
void AcApDocManager::notify(F f) {
    // A reactor may remove itself (or others) while it is told.
    std::vector<Reactor> snapshot = reactors_;
    for (const Reactor& r : snapshot) {
        bool still =
            std::any_of(reactors_.begin(), reactors_.end(), [&](const Reactor& x) { return x.reactor == r.reactor; });
        if (still) {
            // The call runs as if from the module that added the reactor.
            platform::cad::CurrentModuleScope scope(r.owner);
            f(r.reactor);
        }
    }
}

void AcApDocManager::makeCurrent(AcApDocument* doc) {
    current_ = doc;
    // The working database is cleared when no document is current.
    acdbHostApplicationServices()->setWorkingDatabase(doc != nullptr ? doc->database() : nullptr);
}

AcApDocument* AcApDocManager::adopt(std::unique_ptr<AcDbDatabase> database, std::string fileName) {
    auto doc = std::make_unique<AcApDocument>();
    doc->database_ = std::move(database);
    doc->title_ = TitleOf(fileName);
    doc->fileName_ = std::move(fileName);
    AcApDocument* d = doc.get();
    documents_.push_back(std::move(doc));
    // The document is current before reactors hear of it, so documentCreated and the load message
    // see its database as the working one.
    makeCurrent(d);
    platform::ui::AppendTranscript(platform::text::Format("document \"%s\" opened", d->fileName_));
    notify([&](AcApDocManagerReactor* r) { r->documentCreated(d); });
    // Every loaded module sets itself up in the new drawing, then the drawing becomes active.
    platform::cad::BroadcastModuleMessage(AcRx::kLoadDwgMsg);
    // A reactor or module may switch documents while handling the load; activation is then
    // skipped.
    if (current_ == d)
        activateDocument(d);
    return d;
}

Acad::ErrorStatus AcApDocManager::appContextNewDocument(const char*) {
    // untitled_ only counts up, giving Drawing1.dwg, Drawing2.dwg and so on; a number is not
    // reused after its drawing closes.
    adopt(std::make_unique<AcDbDatabase>(true), platform::text::Format("Drawing%d.dwg", ++untitled_));
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::appContextOpenDocument(const char* pszDrawingName) {
    if (pszDrawingName == nullptr || *pszDrawingName == '\0')
        return Acad::eInvalidInput;
    auto database = std::make_unique<AcDbDatabase>(false);
    // The file is read before adopt, so a failed read leaves the list and the current document
    // untouched.
    Acad::ErrorStatus es = database->readDwgFile(pszDrawingName);
    if (es != Acad::eOk)
        return es;
    adopt(std::move(database), pszDrawingName);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* doc, bool) {
    if (doc == nullptr || std::none_of(documents_.begin(), documents_.end(), [&](auto& d) { return d.get() == doc; }))
        return Acad::eInvalidInput;
    notify([&](AcApDocManagerReactor* r) { r->documentToBeActivated(doc); });
    makeCurrent(doc);
    notify([&](AcApDocManagerReactor* r) { r->documentBecameCurrent(doc); });
    notify([&](AcApDocManagerReactor* r) { r->documentActivated(doc); });
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* doc, AcAp::DocLockMode mode, bool activate) {
    if (doc == nullptr || std::none_of(documents_.begin(), documents_.end(), [&](auto& d) { return d.get() == doc; }))
        return Acad::eInvalidInput;
    // With activate set, mode is ignored and no lock is taken.
    if (activate)
        return activateDocument(doc);
    makeCurrent(doc);
    if (mode != AcAp::kNone)
        lockDocument(doc, mode);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::closeDocument(AcApDocument* doc) {
    auto it = std::find_if(documents_.begin(), documents_.end(), [&](auto& d) { return d.get() == doc; });
    if (it == documents_.end())
        return Acad::eInvalidInput;
    // The closing document is made current so reactors and unloading modules see its database as
    // the working one.
    AcApDocument* before = current_;
    makeCurrent(doc);
    notify([&](AcApDocManagerReactor* r) { r->documentToBeDestroyed(doc); });
    platform::cad::BroadcastModuleMessage(AcRx::kUnloadDwgMsg);
    platform::cad::ForgetDrawingFunctions(doc->database());
    platform::ui::AppendTranscript(platform::text::Format("document \"%s\" closed", doc->fileName_));
    // The closing document may have been erased from the list by a reactor: look it up again.
    it = std::find_if(documents_.begin(), documents_.end(), [&](auto& d) { return d.get() == doc; });
    std::unique_ptr<AcApDocument> closing = std::move(*it);
    documents_.erase(it);
    // If another document was current it comes back; otherwise the last in the list, or none.
    // Example: closing current B from [A,B,C] activates C.
    AcApDocument* next = before != doc ? before : (documents_.empty() ? nullptr : documents_.back().get());
    // No document is current while the closing one is freed.
    makeCurrent(nullptr);
    closing.reset();
    if (next != nullptr) {
        // Only a newly chosen document gets the activation events; an earlier current one is just
        // restored.
        if (next != before)
            activateDocument(next);
        else
            makeCurrent(next);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode, const char*, const char*, bool) {
    if (doc == nullptr)
        return Acad::eInvalidInput;
    // Mode and the other arguments are ignored. Each call adds one to the count, and
    // unlockDocument takes one off.
    ++doc->lockCount_;
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::pushResourceHandle(HINSTANCE module) {
    // The previous resources are saved so popResourceHandle restores them last in, first out.
    resourceStack_.push_back(platform::ui::CurrentResources());
    platform::ui::SetCurrentResources(module);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::popResourceHandle() {
    if (resourceStack_.empty())
        return Acad::eNotApplicable;
    platform::ui::SetCurrentResources(resourceStack_.back());
    resourceStack_.pop_back();
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc) {
    if (doc == nullptr)
        return Acad::eInvalidInput;
    // Unlocking with no lock held fails rather than going below zero.
    if (doc->lockCount_ == 0)
        return Acad::eNotApplicable;
    --doc->lockCount_;
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::saveDocumentAs(AcApDocument* doc, const char* fileName) {
    if (doc == nullptr || fileName == nullptr || *fileName == '\0')
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = doc->database()->saveAs(fileName);
    if (es == Acad::eOk) {
        // The name and title change only after a successful save.
        doc->fileName_ = fileName;
        doc->title_ = TitleOf(fileName);
    }
    return es;
}

Acad::ErrorStatus AcApDocManager::openDrawingFile(const std::string& path) {
    if (path.empty())
        return Acad::eInvalidInput;
    auto database = std::make_unique<AcDbDatabase>(false);
    std::string name;
    // The document is named from what ReadDrawingFile returns in name, not from path.
    Acad::ErrorStatus es = platform::cad::ReadDrawingFile(*database, path, &name);
    if (es != Acad::eOk)
        return es;
    adopt(std::move(database), name);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::saveDrawingFile(AcApDocument* doc, const std::string& path) {
    if (doc == nullptr || path.empty())
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = platform::cad::WriteDrawingFile(*doc->database(), path);
    if (es == Acad::eOk) {
        // The stored name is path as mapped by MapToWindowsA, and the title comes from that mapped
        // name.
        doc->fileName_ = platform::win::MapToWindowsA(path);
        doc->title_ = TitleOf(doc->fileName_);
    }
    return es;
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
    if (reactor == nullptr ||
        std::any_of(reactors_.begin(), reactors_.end(), [&](const Reactor& r) { return r.reactor == reactor; }))
        return;
    // The module current at registration becomes the owner, used for scope and cleanup; a reactor
    // already present is ignored.
    reactors_.push_back({reactor, platform::cad::CurrentModule()});
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) {
    std::erase_if(reactors_, [&](const Reactor& r) { return r.reactor == reactor; });
}

int AcApDocManager::removeReactorsOf(const void* module) {
    // A null module matches nothing. The return value is the number removed.
    return static_cast<int>(
        std::erase_if(reactors_, [&](const Reactor& r) { return module != nullptr && r.owner == module; }));
}

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument*, const char* pszExecute, bool, bool, bool) {
    if (pszExecute == nullptr)
        return Acad::eInvalidInput;
    // The document and flags are ignored; the string is handed to PostCommandString.
    platform::cad::PostCommandString(pszExecute);
    return Acad::eOk;
}

// Each close removes the last entry, so the loop works back from the end of the list.
void AcApDocManager::closeAll() {
    while (!documents_.empty())
        closeDocument(documents_.back().get());
}

namespace platform::cad {

// Each document is made current through setCurDocument with its default arguments before fn runs.
// The earlier current document is restored only if it is still open; otherwise the last visited
// stays current.
void VisitDocumentsAsCurrent(const std::function<void()>& fn) {
    AcApDocManager* manager = acDocManager;
    AcApDocument* before = manager->curDocument();
    for (AcApDocument* doc : manager->documents()) {
        manager->setCurDocument(doc);
        fn();
    }
    // The list is taken again because fn may have closed documents.
    auto docs = manager->documents();
    if (before != nullptr && std::find(docs.begin(), docs.end(), before) != docs.end())
        manager->setCurDocument(before);
}

}  // namespace platform::cad
