#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <optional>

// A small text of the kernel's about a process or thread (/proc), read at once with no more than
// one read of at most `Size` bytes; nothing when it is gone.
template <std::size_t Size>
std::optional<QByteArray> kernelText(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[Size];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    return QByteArray(text, n);
}
