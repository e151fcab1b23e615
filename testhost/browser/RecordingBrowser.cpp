// The browser's own state: the table, the call record, configured results, instances, the
// user agent and the memory it hands out.
#include "testhost/browser/RecordingBrowser.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "testhost/browser/AsyncWindow.h"
#include "testhost/browser/BrowserTable.h"
#include "testhost/browser/Identifiers.h"

namespace {

RecordingBrowser* gCurrentBrowser = nullptr;
// Held by a thread of the plug-in's from finding the browser current until its call is noted,
// and by the browser as it stops being current: a page that goes away waits for such a call
// rather than leaving it a browser half destroyed.
std::mutex gCurrentLock;
std::atomic<size_t> gCallsWithNoBrowser(0);
std::atomic<const char*> gFirstCallWithNoBrowser(nullptr);

}  // namespace

RecordingBrowser::RecordingBrowser() : table(), userAgent(DefaultUserAgent()) {
    // Whichever thread constructs the browser becomes the main thread that OnMainThread compares
    // against.
    mainThread = GetCurrentThreadId();
    asyncWindow.reset(new AsyncWindow(this));
    BrowserTable::Fill(table);
    table.size = sizeof(NPNetscapeFuncs);
    SetVersion(0, 27);
    gCurrentBrowser = this;
}

RecordingBrowser::~RecordingBrowser() {
    {
        std::lock_guard<std::mutex> hold(gCurrentLock);
        if (gCurrentBrowser == this) gCurrentBrowser = nullptr;
    }
    // The page goes away: the browser drops its own reference to each window object. Script
    // objects the plug-in still holds are left alone; a test sees them in LiveObjectCount.
    std::map<NPP, NPObject*> ownWindows;
    ownWindows.swap(windowObjects);
    for (auto& entry : ownWindows) ReleaseObject(entry.second);
    for (NPP npp : instances) delete npp;
    // Calls still pending have no instance to run for; they are dropped, never run.
    asyncWindow.reset();
    {
        std::lock_guard<std::mutex> hold(sharedLock);
        pendingAsync.clear();
    }
    for (auto& block : blocks) std::free(block.first);
}

RecordingBrowser* RecordingBrowser::Current() {
    return gCurrentBrowser;
}

void RecordingBrowser::Leave() {
    std::lock_guard<std::mutex> hold(gCurrentLock);
    if (gCurrentBrowser == this) gCurrentBrowser = nullptr;
}

NPNetscapeFuncs* RecordingBrowser::Table() {
    return &table;
}

void RecordingBrowser::SetVersion(int major, int minor) {
    // Major goes in the high byte, minor in the low one: 0.27 gives 0x001B, 1.2 gives 0x0102. Each
    // part is cut to 8 bits, so 256 becomes 0.
    table.version = static_cast<uint16_t>(((major & 0xFF) << 8) | (minor & 0xFF));
}

void RecordingBrowser::SetTableSize(uint16_t size) {
    table.size = size;
}

// --- Misuse -----------------------------------------------------------------------------

bool RecordingBrowser::OnMainThread() const {
    return GetCurrentThreadId() == mainThread;
}

bool RecordingBrowser::RefuseOffMainThread(const char* call) {
    if (OnMainThread()) return false;
    size_t otherThread;
    {
        std::lock_guard<std::mutex> hold(sharedLock);
        unsigned long thread = GetCurrentThreadId();
        auto known = std::find(otherThreads.begin(), otherThreads.end(), thread);
        // Threads are numbered from 1 in order of their first refused call: with one thread known,
        // a new one gets 2 and keeps it. The number is taken before push_back, which may
        // invalidate the iterator.
        otherThread = static_cast<size_t>(known - otherThreads.begin()) + 1;
        if (known == otherThreads.end()) otherThreads.push_back(thread);
    }
    // NoteMisuse takes sharedLock itself and std::mutex is not recursive, so the block above has
    // to release it first.
    NoteMisuse(CalledOffMainThread(call, otherThread));
    return true;
}

void RecordingBrowser::NoteMisuse(const Misuse& record) {
    std::lock_guard<std::mutex> hold(sharedLock);
    std::pair<std::string, std::string> key(record.call, record.rule);
    if (misuseKinds.size() >= kKeptMisuseKinds && misuseKinds.count(key) == 0) {
        misuseOfOtherKinds += 1 + static_cast<uint64_t>(record.more);
        return;
    }
    MisuseKind& kind = misuseKinds[key];
    if (kind.quoted < kQuotedOfAKind) {
        ++kind.quoted;
        kind.last = misuse.size();
        misuse.push_back(record);
        return;
    }
    uint32_t& more = misuse[kind.last].more;
    uint64_t counted = static_cast<uint64_t>(more) + 1 + record.more;
    more = counted > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(counted);
}

std::vector<Misuse> RecordingBrowser::Misuses() const {
    std::lock_guard<std::mutex> hold(sharedLock);
    // Returned as a copy made under the lock; a reference would be read after the lock is gone.
    return misuse;
}

void RecordingBrowser::NoteMisuseOfOtherKinds(uint64_t count) {
    std::lock_guard<std::mutex> hold(sharedLock);
    misuseOfOtherKinds += count;
}

uint64_t RecordingBrowser::MisuseOfOtherKinds() const {
    std::lock_guard<std::mutex> hold(sharedLock);
    return misuseOfOtherKinds;
}

// The names are the table's own literals, so the first one can be kept without copying.
bool RecordingBrowser::RefuseForCurrent(const char* call) {
    std::lock_guard<std::mutex> hold(gCurrentLock);
    if (gCurrentBrowser == nullptr) {
        NoteCallWithNoBrowser(call);
        return true;
    }
    return gCurrentBrowser->RefuseOffMainThread(call);
}

void RecordingBrowser::AskAsyncCallOfCurrent(NPP npp, void (*func)(void*), void* userData,
                                             const std::vector<uintptr_t>& arguments) {
    std::lock_guard<std::mutex> hold(gCurrentLock);
    if (gCurrentBrowser == nullptr) {
        NoteCallWithNoBrowser("NPN_PluginThreadAsyncCall");
        return;
    }
    if (gCurrentBrowser->OnMainThread())
        gCurrentBrowser->Record("pluginthreadasynccall", arguments);
    gCurrentBrowser->AskAsyncCall(npp, func, userData);
}

void RecordingBrowser::NoteCallWithNoBrowser(const char* call) {
    const char* none = nullptr;
    gFirstCallWithNoBrowser.compare_exchange_strong(none, call);
    ++gCallsWithNoBrowser;
}

size_t RecordingBrowser::CallsWithNoBrowser() {
    return gCallsWithNoBrowser;
}

std::string RecordingBrowser::FirstCallWithNoBrowser() {
    const char* first = gFirstCallWithNoBrowser;
    return first != nullptr ? first : "";
}

// --- Call record ------------------------------------------------------------------------

// The index of the call kept, or kKeptCalls for one only counted.
size_t RecordingBrowser::Record(const char* name, std::vector<uintptr_t> args, std::string text) {
    ++callCounts[name];
    if (calls.size() >= kKeptCalls) {
        ++callsNotKept;
        return kKeptCalls;
    }
    BrowserCall call;
    call.name = name;
    call.args = std::move(args);
    call.text = std::move(text);
    calls.push_back(std::move(call));
    return calls.size() - 1;
}

// By index: a call that reaches back into the plug-in may have recorded more calls since.
void RecordingBrowser::SetCallResult(size_t index, uintptr_t result) {
    if (index < calls.size()) calls[index].result = result;
}

const std::vector<BrowserCall>& RecordingBrowser::Calls() const {
    return calls;
}

std::vector<std::string> RecordingBrowser::CallNames() const {
    std::vector<std::string> names;
    for (const BrowserCall& call : calls) names.push_back(call.name);
    return names;
}

size_t RecordingBrowser::Count(const std::string& name) const {
    auto found = callCounts.find(name);
    return found == callCounts.end() ? 0 : found->second;
}

size_t RecordingBrowser::CallsNotKept() const {
    return callsNotKept;
}

void RecordingBrowser::ClearCalls() {
    calls.clear();
    callCounts.clear();
    callsNotKept = 0;
}

void RecordingBrowser::SetResult(const std::string& member, intptr_t value) {
    results[member] = value;
}

intptr_t RecordingBrowser::ResultFor(const std::string& member) const {
    auto found = results.find(member);
    // A member never configured answers 0, which is NPERR_NO_ERROR or false, so calls succeed or
    // decline quietly by default.
    return found == results.end() ? 0 : found->second;
}

// --- Instances --------------------------------------------------------------------------

NPP RecordingBrowser::NewInstance() {
    NPP npp = new NPP_t;
    npp->pdata = nullptr;
    npp->ndata = this;
    instances.push_back(npp);
    return npp;
}

bool RecordingBrowser::IsInstance(NPP npp) const {
    for (NPP known : instances)
        if (known == npp) return true;
    return false;
}

// An NPP that is not in the list is ignored. The instance leaves both containers before its window
// object is released, so code run by that release no longer finds it, and the NPP's memory is
// freed last, staying valid until then.
void RecordingBrowser::DeleteInstance(NPP npp) {
    for (auto it = instances.begin(); it != instances.end(); ++it) {
        if (*it != npp) continue;
        instances.erase(it);
        auto window = windowObjects.find(npp);
        if (window != windowObjects.end()) {
            NPObject* pWindow = window->second;
            windowObjects.erase(window);
            ReleaseObject(pWindow);
        }
        delete npp;
        return;
    }
}

// --- Identifiers ------------------------------------------------------------------------

NPIdentifier RecordingBrowser::Identifier(const char* name) {
    return InternStringIdentifier(name);
}

NPIdentifier RecordingBrowser::IntIdentifier(int32_t value) {
    return InternIntIdentifier(value);
}

std::string RecordingBrowser::IdentifierName(NPIdentifier identifier) const {
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    return pEntry != nullptr && pEntry->isString ? pEntry->name : std::string();
}

// --- User agent -------------------------------------------------------------------------

void RecordingBrowser::SetUserAgent(const std::string& text) {
    userAgent = text;
}

void RecordingBrowser::SetUserAgentNull(bool returnsNull) {
    userAgentNull = returnsNull;
}

const char* RecordingBrowser::DefaultUserAgent() {
    return "npTessavok-testhost/1.0 (Windows; NPAPI 0.27)";
}

// --- Memory -----------------------------------------------------------------------------

void* RecordingBrowser::AllocateBlock(uint32_t size) {
    // A zero-byte request still gets a block of its own, so that it can be freed.
    void* pBlock = std::malloc(size == 0 ? 1 : size);
    // The size asked for is stored, so a zero-byte block is listed with 0 although one byte was
    // allocated.
    if (pBlock != nullptr) blocks[pBlock] = size;
    return pBlock;
}

void RecordingBrowser::FreeBlock(void* pBlock) {
    if (pBlock == nullptr) return;
    auto found = blocks.find(pBlock);
    // Only addresses still in the map reach free(). Erasing the entry below makes a second free of
    // the same block land here and be counted.
    if (found == blocks.end()) {
        ++badFrees;
        return;
    }
    blocks.erase(found);
    std::free(pBlock);
}

size_t RecordingBrowser::OutstandingBlocks() const {
    return blocks.size();
}

bool RecordingBrowser::IsOutstandingBlock(const void* pBlock) const {
    return blocks.count(const_cast<void*>(pBlock)) != 0;
}

size_t RecordingBrowser::LastAllocSize() const {
    return lastAllocSize;
}

void RecordingBrowser::SetMemAllocFails(bool fails) {
    memAllocFails = fails;
}

size_t RecordingBrowser::BadFreeCount() const {
    return badFrees;
}
