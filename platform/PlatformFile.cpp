/*
 * Wraps a POSIX file descriptor so that a file can be opened, created, read and written at
 * explicit offsets, resized and flushed, with every call reporting failure by its result. m_fd is
 * -1 and m_path is empty whenever nothing is open, and each open call first closes what the object
 * held. ReadAt and WriteAt loop over pread and pwrite, so short transfers and interrupted calls do
 * not surface to callers. ReplaceContents writes a temporary file, syncs it, renames it over
 * m_path and then adopts its descriptor, so the object keeps the same path but a new file.
 */
#include "PlatformFile.h"

#include "Logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// pwrite may write fewer bytes than asked, so the loop advances until all are written: for 10
// bytes where the first call writes 4, data and offset move by 4 and 6 remain. EINTR is retried,
// and a 0 result counts as failure so the loop cannot spin.
bool WriteAll(int fd, int64_t offset, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = pwrite(fd, data, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        offset += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Examples: "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is durable only once the folder entry itself reached the disk.
void SyncFolder(const std::string& path) {
    // O_DIRECTORY makes the open fail on anything but a folder; any failure here is ignored and
    // the replacement still reports success.
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    fsync(dir);
    close(dir);
}

} // namespace

CPlatformFile::~CPlatformFile() {
    Close();
}

bool CPlatformFile::OpenExisting(const std::string& path, bool readOnly) {
    Close();
    const int fd = open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Folders, devices and pipes are rejected; the descriptor is closed so the object stays in its
    // closed state.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

bool CPlatformFile::CreateNew(const std::string& path) {
    Close();
    // O_EXCL with O_CREAT fails when anything already exists at the path; the 0666 mode is further
    // reduced by the umask.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = path;
    return true;
}

void CPlatformFile::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_path.clear();
}

int64_t CPlatformFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool CPlatformFile::ReadAt(int64_t offset, void* buffer, size_t length) const {
    if (m_fd < 0)
        return false;
    char* out = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t n = pread(m_fd, out, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // A 0 result means end of file came before length bytes, which counts as a shortfall and
        // returns false.
        if (n <= 0)
            return false;
        out += n;
        offset += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool CPlatformFile::WriteAt(int64_t offset, const void* buffer, size_t length) {
    return m_fd >= 0 && WriteAll(m_fd, offset, static_cast<const char*>(buffer), length);
}

bool CPlatformFile::SetLength(int64_t length) {
    return m_fd >= 0 && ftruncate(m_fd, length) == 0;
}

bool CPlatformFile::Flush() {
    // fdatasync pushes data and the metadata needed to read it back, not timestamps.
    return m_fd >= 0 && fdatasync(m_fd) == 0;
}

bool CPlatformFile::ReplaceContents(std::string_view content) {
    if (m_fd < 0)
        return false;
    // mkstemp fills in the XXXXXX in place, so temp holds the real name afterwards; staying in the
    // same folder keeps the later rename within one file system.
    std::string temp = m_path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        ZLOG_WARN("cannot create a temporary file beside " << m_path << ": "
                                                           << std::strerror(errno));
        return false;
    }
    struct stat st {};
    // The old file's permission bits are copied because mkstemp creates the file as 0600, and the
    // data is synced before the rename so the rename never exposes unwritten content.
    const bool written = WriteAll(fd, 0, content.data(), content.size()) && fstat(m_fd, &st) == 0 &&
                         fchmod(fd, st.st_mode & 07777) == 0 && fdatasync(fd) == 0;
    // On any failure the temporary file is removed, and the old file and its descriptor stay in
    // use.
    if (!written || rename(temp.c_str(), m_path.c_str()) != 0) {
        ZLOG_WARN("cannot replace " << m_path << ": " << std::strerror(errno));
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    // After the folder sync the old descriptor is closed and the temporary file's descriptor,
    // which now names m_path, takes its place.
    SyncFolder(m_path);
    close(m_fd);
    m_fd = fd;
    return true;
}
