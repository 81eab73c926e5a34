// Thread-local storage slots.
#include "platform/win/thread_slots.h"

#include <array>
#include <bitset>
#include <mutex>

namespace {

// Valid slot numbers run from 0 to kSlots - 1; any other number is rejected as an invalid
// parameter.
constexpr std::size_t kSlots = 1088;  // as many as Windows offers

std::mutex slotMutex;
std::bitset<kSlots> taken;
// A slot freed and allocated again must read null on every thread: each use has a generation.
std::array<unsigned, kSlots> generation{};

// Each thread's copy of a slot records the generation that stored it. A mismatch reads as never
// set, so a value stored before a TlsFree and a later TlsAlloc reads as null.
struct Value {
    void* value = nullptr;
    unsigned generation = 0;
};
thread_local std::array<Value, kSlots> values;

BOOL Fail(LONG error) {
    SetLastError(static_cast<DWORD>(error));
    return FALSE;
}

// Reads the allocation bit and the current generation together under the mutex, so they always
// agree.
bool Taken(DWORD slot, unsigned* gen) {
    std::lock_guard lock(slotMutex);
    if (slot >= kSlots || !taken[slot])
        return false;
    *gen = generation[slot];
    return true;
}

}  // namespace

DWORD TlsAlloc() {
    std::lock_guard lock(slotMutex);
    for (std::size_t slot = 0; slot < kSlots; ++slot)
        if (!taken[slot]) {
            taken[slot] = true;
            // Bumping the generation makes every thread's old value for this slot stale without
            // visiting any thread.
            ++generation[slot];
            return static_cast<DWORD>(slot);
        }
    SetLastError(static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD slot) {
    std::lock_guard lock(slotMutex);
    if (slot >= kSlots || !taken[slot])
        return Fail(ERROR_INVALID_PARAMETER);
    // Neither the stored values nor the generation are touched here; the next TlsAlloc's increment
    // hides the values.
    taken[slot] = false;
    return TRUE;
}

LPVOID TlsGetValue(DWORD slot) {
    unsigned gen = 0;
    if (!Taken(slot, &gen)) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Success clears the last error, so a stored null can be told apart from a failure.
    SetLastError(0);
    const Value& value = values[slot];
    return value.generation == gen ? value.value : nullptr;
}

BOOL TlsSetValue(DWORD slot, LPVOID value) {
    unsigned gen = 0;
    if (!Taken(slot, &gen))
        return Fail(ERROR_INVALID_PARAMETER);
    values[slot] = Value{value, gen};
    return TRUE;
}
