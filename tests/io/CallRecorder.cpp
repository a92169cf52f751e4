// Preloaded into a process (LD_PRELOAD), records the calls that decide whether a file survives a
// crash or a power cut: writes, file and folder flushes and renames, each with the paths it
// touched. Only calls on paths inside $MAKHZAN_CALL_FOLDER are recorded, one line each, appended
// to $MAKHZAN_CALL_LOG, its fields apart by tabs: the call (write, fsync, fdatasync, rename), the
// inode of the file it wrote, flushed or renamed, and its path (a rename: from, then to). The
// inode tells a file that has no name yet: Qt makes a temporary file unnamed and links it later.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void *, size_t);
using SyncFn = int (*)(int);
using RenameFn = int (*)(const char *, const char *);
using RenameAtFn = int (*)(int, const char *, int, const char *);
using RenameAt2Fn = int (*)(int, const char *, int, const char *, unsigned);

struct Recorder
{
    std::mutex mutex;
    std::string folder;
    int log = -1;
    WriteFn write = real<WriteFn>("write");

    Recorder()
    {
        const char *f = std::getenv("MAKHZAN_CALL_FOLDER");
        const char *l = std::getenv("MAKHZAN_CALL_LOG");
        if (!f || !l || !*f || !*l)
            return;
        folder = std::string(f) + "/";
        log = ::open(l, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }

    // The absolute path an open descriptor names, or empty.
    static std::string pathOf(int fd)
    {
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        return n > 0 ? std::string(target, size_t(n)) : std::string();
    }

    static std::string absolute(int dirfd, const char *path)
    {
        if (path[0] == '/')
            return path;
        std::string base;
        if (dirfd == AT_FDCWD) {
            char cwd[PATH_MAX];
            base = ::getcwd(cwd, sizeof cwd) ? cwd : "";
        } else {
            base = pathOf(dirfd);
        }
        return base + "/" + path;
    }

    bool inside(const std::string &path) const
    {
        return log >= 0 && (path + "/").compare(0, folder.size(), folder) == 0;
    }

    void record(const std::string &line)
    {
        const int saved = errno;
        std::lock_guard lock(mutex);
        const std::string whole = line + "\n";
        (void)!write(log, whole.data(), whole.size());
        errno = saved;
    }

    void recordFd(const char *call, int fd)
    {
        if (log < 0 || fd == log)
            return;
        const std::string path = pathOf(fd);
        struct stat st = {};
        if (inside(path) && ::fstat(fd, &st) == 0)
            record(std::string(call) + "\t" + std::to_string(st.st_ino) + "\t" + path);
    }

    void recordRename(const std::string &from, const std::string &to)
    {
        struct stat st = {};
        if ((inside(from) || inside(to)) && ::stat(to.c_str(), &st) == 0)
            record("rename\t" + std::to_string(st.st_ino) + "\t" + from + "\t" + to);
    }
};

Recorder &recorder()
{
    static Recorder r;
    return r;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void *bytes, size_t count)
{
    Recorder &r = recorder();
    const ssize_t written = r.write(fd, bytes, count);
    if (written > 0)
        r.recordFd("write", fd);
    return written;
}

int fsync(int fd)
{
    static const SyncFn next = real<SyncFn>("fsync");
    const int result = next(fd);
    if (result == 0)
        recorder().recordFd("fsync", fd);
    return result;
}

int fdatasync(int fd)
{
    static const SyncFn next = real<SyncFn>("fdatasync");
    const int result = next(fd);
    if (result == 0)
        recorder().recordFd("fdatasync", fd);
    return result;
}

int rename(const char *from, const char *to)
{
    static const RenameFn next = real<RenameFn>("rename");
    const int result = next(from, to);
    if (result == 0)
        recorder().recordRename(Recorder::absolute(AT_FDCWD, from),
                                Recorder::absolute(AT_FDCWD, to));
    return result;
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static const RenameAtFn next = real<RenameAtFn>("renameat");
    const int result = next(fromDir, from, toDir, to);
    if (result == 0)
        recorder().recordRename(Recorder::absolute(fromDir, from), Recorder::absolute(toDir, to));
    return result;
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    static const RenameAt2Fn next = real<RenameAt2Fn>("renameat2");
    const int result = next(fromDir, from, toDir, to, flags);
    if (result == 0)
        recorder().recordRename(Recorder::absolute(fromDir, from), Recorder::absolute(toDir, to));
    return result;
}

} // extern "C"
