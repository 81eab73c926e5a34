#include "platform/win/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform::win {
namespace {

// The views alive, for the bus-error handler: a page past the end of a file that another program
// shortened cannot be read from the file.
struct Slot {
    std::atomic<char*> base{nullptr};
    std::atomic<std::size_t> size{0};
    std::atomic<bool> shortened{false};
};
constexpr int kSlots = 16;
Slot slots[kSlots];
std::size_t pageSize = 4096;
struct sigaction previous {};
std::once_flag installed;

// A fault in a view puts a page of zeros where the file was cut off and reads on; any other goes
// to the handler there was before.
void OnBusError(int signal, siginfo_t* info, void* context) {
    char* at = static_cast<char*>(info->si_addr);
    for (Slot& slot : slots) {
        char* base = slot.base.load();
        if (base == nullptr || at < base || at >= base + slot.size.load())
            continue;
        char* page = base + static_cast<std::size_t>(at - base) / pageSize * pageSize;
        if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            slot.shortened.store(true);
            return;
        }
    }
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The fault comes again on return, and ends the program as it would have.
    ::signal(SIGBUS, SIG_DFL);
}

void InstallHandler() {
    pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
}

}  // namespace

MappedFile::MappedFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    char more;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || ::pread(fd, &more, 1, st.st_size) != 0) {
        ::close(fd);
        return;
    }
    std::call_once(installed, InstallHandler);
    auto size = static_cast<std::size_t>(st.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED)
        return;
    for (int i = 0; i < kSlots && slot_ < 0; ++i) {
        char* none = nullptr;
        if (slots[i].base.compare_exchange_strong(none, static_cast<char*>(view))) {
            slots[i].size.store(size);
            slots[i].shortened.store(false);
            slot_ = i;
        }
    }
    if (slot_ < 0) {
        // Without a slot the view is not safe from a shortened file: the caller reads it instead.
        ::munmap(view, size);
        return;
    }
    data_ = static_cast<const char*>(view);
    size_ = size;
}

MappedFile::~MappedFile() {
    if (data_ == nullptr)
        return;
    ::munmap(const_cast<char*>(data_), size_);
    slots[slot_].base.store(nullptr);
}

void MappedFile::GiveBack(std::string_view part) const {
    auto begin = reinterpret_cast<std::uintptr_t>(part.data());
    auto end = begin + part.size();
    begin = (begin + pageSize - 1) / pageSize * pageSize;
    end = end / pageSize * pageSize;
    if (data_ != nullptr && begin < end)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

bool MappedFile::Shortened() const { return slot_ >= 0 && slots[slot_].shortened.load(); }

}  // namespace platform::win
