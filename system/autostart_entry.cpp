// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/autostart_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/file_write.h"
#include "system/user_paths.h"

namespace {

// Reads errno as it stands, so nothing that may change it can come between the failed call and
// this one.
std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 name from 0x80 up are negative; without the
        // cast they would count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// A path as a value of the string type: its one escape that a path can need is the backslash's.
std::string DesktopStringValue(std::string_view path) {
    std::string value;
    for (const char c : path) {
        value += c;
        if (c == '\\') {
            value += c;
        }
    }
    return value;
}

}  // namespace

std::optional<std::string> DesktopExecValue(std::string_view program) {
    if (HasControlCharacter(program)) {
        return std::nullopt;
    }
    std::string value = "\"";
    for (const char c : program) {
        switch (c) {
            // Escaped for the quotes with a backslash, which the string type escapes in turn.
            case '"':
            case '`':
            case '$':
                // The string type reads the two backslashes as one, which then escapes the
                // character inside the quotes: $ is written \\$.
                value += "\\\\";
                value += c;
                break;
            case '\\':
                // Both levels double a backslash, so one becomes four.
                value += "\\\\\\\\";
                break;
            case '%':
                // A lone % would begin a field code.
                value += "%%";
                break;
            default:
                value += c;
        }
    }
    value += '"';
    return value;
}

std::string AutostartPath(const std::string& fileName) {
    return ConfigHome() + "/autostart/" + fileName;
}

bool WriteAutostartEntry(const AutostartEntry& entry, std::string* error) {
    const std::string path = AutostartPath(entry.fileName);
    const std::optional<std::string> exec = DesktopExecValue(entry.executable);
    // Checked before the disk is touched, so a refused path leaves an earlier entry as it was.
    // TryExec relies on this check too, since DesktopStringValue lets control characters through.
    if (!exec) {
        *error = "a desktop entry cannot name the program's path " + entry.executable;
        return false;
    }
    if (std::string failed; !MakeFolders(path.substr(0, path.rfind('/')), 0755, &failed)) {
        *error = Reason("cannot create", failed);
        return false;
    }
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        entry.name +
        "\n"
        "Comment=" +
        entry.comment +
        "\n"
        // The session skips the entry, instead of failing to start it, once the program is gone.
        "TryExec=" +
        DesktopStringValue(entry.executable) +
        "\n"
        "Exec=" +
        *exec +
        "\n"
        "Icon=" +
        entry.icon +
        "\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    // A new file renamed over the old one: the session never reads half an entry.
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the X's in place, so temporary then holds the real name. The file is in the
    // target's own folder because rename cannot cross file systems.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *error = Reason("cannot write", path);
        return false;
    }
    // mkstemp creates the file for its owner alone, hence the fchmod. The fsync comes before the
    // rename so that the new name does not reach the disk ahead of the content.
    const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    // close may change errno, so the reason for a failed write is kept first.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // After a failed write the rename was not tried and the saved errno counts; otherwise
        // errno is the rename's own.
        errno = written ? errno : savedErrno;
        *error = Reason("cannot write", path);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

RemoveResult RemoveAutostartEntry(const std::string& fileName, std::string* error) {
    const std::string path = AutostartPath(fileName);
    if (::unlink(path.c_str()) == 0) {
        return RemoveResult::Removed;
    }
    // A missing entry or folder is not a failure, and error is left untouched.
    if (errno == ENOENT) {
        return RemoveResult::Absent;
    }
    *error = Reason("cannot remove", path);
    return RemoveResult::Failed;
}
