/*
 * Reads a TIFF's directory chain straight from its bytes by pread, for classic TIFF and BigTIFF in
 * either byte order. TiffBytes::Start must run first: it sets the byte order and the BigTIFF flag
 * that Value and the entry sizes depend on, and gives the first directory's offset. Directory then
 * reads one directory, keeping its width, height, reduced flag and SubIFD offsets, and gives the
 * next offset. ReadTiffDirectories walks the chain with one set of visited offsets shared by pages
 * and SubIFDs, so no offset is read twice.
 */
#include "picture/TiffDirectories.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <unistd.h>

namespace lumivex {

namespace {

// Reads a classic TIFF or a BigTIFF in either byte order.
class TiffBytes {
public:
    explicit TiffBytes(int descriptor)
        : fd_(descriptor)
    {
    }

    bool Start(std::uint64_t& firstDirectory)
    {
        std::uint8_t h[16] = {};
        // Only a classic header's 8 bytes are read at first; a BigTIFF's 16 are read once its
        // version is known.
        if (!Read(0, h, 8))
            return false;
        if (h[0] == 'I' && h[1] == 'I')
            little_ = true;
        else if (h[0] == 'M' && h[1] == 'M')
            little_ = false;
        else
            return false;
        const std::uint64_t version = Value(h + 2, 2);
        if (version == 42) {
            firstDirectory = Value(h + 4, 4);
            return true;
        }
        // A BigTIFF keeps its offset size (8) at byte 4 and its first directory's offset at byte
        // 8.
        if (version != 43 || !Read(0, h, 16) || Value(h + 4, 2) != 8)
            return false;
        big_ = true;
        firstDirectory = Value(h + 8, 8);
        return true;
    }

    // One directory: its tags of interest and the next directory's offset.
    bool Directory(std::uint64_t at, TiffDirectory& out, std::vector<std::uint64_t>& subIfds, std::uint64_t& next)
    {
        const int countBytes = big_ ? 8 : 2;
        const int entryBytes = big_ ? 20 : 12;
        const int offsetBytes = big_ ? 8 : 4;
        std::uint8_t c[8] = {};
        if (!Read(at, c, countBytes))
            return false;
        const std::uint64_t count = Value(c, countBytes);
        // The bound keeps the entries buffer within 4096 * 20 + 8 bytes.
        if (count == 0 || count > 4096)
            return false;
        // The entries and the next directory's offset after them come in one read.
        std::vector<std::uint8_t> entries(count * entryBytes + offsetBytes);
        if (!Read(at + countBytes, entries.data(), entries.size()))
            return false;
        subIfds.clear();
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint8_t* e = entries.data() + i * entryBytes;
            const auto tag = Value(e, 2);
            const auto type = Value(e + 2, 2);
            const std::uint64_t n = Value(e + 4, big_ ? 8 : 4);
            const std::uint8_t* field = e + (big_ ? 12 : 8);
            // SHORT, LONG, LONG8 and IFD, IFD8 values.
            const int size = type == 3 ? 2 : (type == 16 || type == 18) ? 8 : (type == 4 || type == 13) ? 4 : 0;
            // Other types, such as RATIONAL, and empty fields are skipped.
            if (size == 0 || n == 0)
                continue;
            const std::uint64_t first = Value(field, size);
            if (tag == 254)
                out.Reduced = (first & 1) != 0;
            else if (tag == 256)
                out.Width = static_cast<std::int64_t>(first);
            else if (tag == 257)
                out.Height = static_cast<std::int64_t>(first);
            else if (tag == 330) {
                const std::uint64_t wanted = std::min<std::uint64_t>(n, TiffDirectoryLimit);
                // Values stay in the entry when they fit its offset field: one classic LONG (4
                // bytes) does; two (8 bytes) are read from the offset the field holds.
                if (n * size <= static_cast<std::uint64_t>(offsetBytes)) {
                    for (std::uint64_t k = 0; k < wanted; ++k)
                        subIfds.push_back(Value(field + k * size, size));
                } else {
                    std::vector<std::uint8_t> list(wanted * size);
                    // A list that cannot be read leaves the page without SubIFDs.
                    if (Read(Value(field, offsetBytes), list.data(), list.size()))
                        for (std::uint64_t k = 0; k < wanted; ++k)
                            subIfds.push_back(Value(list.data() + k * size, size));
                }
            }
        }
        next = Value(entries.data() + count * entryBytes, offsetBytes);
        return true;
    }

private:
    bool Read(std::uint64_t at, std::uint8_t* out, std::size_t length) const
    {
        while (length > 0) {
            const ssize_t got = ::pread(fd_, out, length, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            // A read of 0 bytes is the file's end, so an offset past it fails.
            if (got <= 0)
                return false;
            out += got;
            at += static_cast<std::uint64_t>(got);
            length -= static_cast<std::size_t>(got);
        }
        return true;
    }

    std::uint64_t Value(const std::uint8_t* p, int bytes) const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = little_ ? v | static_cast<std::uint64_t>(p[i]) << (8 * i) : (v << 8) | p[i];
        return v;
    }

    int fd_;
    bool little_ = true;
    bool big_ = false;
};

} // namespace

std::vector<TiffPage> ReadTiffDirectories(int descriptor)
{
    std::vector<TiffPage> pages;
    TiffBytes bytes(descriptor);
    std::uint64_t at = 0;
    if (!bytes.Start(at))
        return pages;
    std::set<std::uint64_t> seen;
    std::vector<std::uint64_t> subIfds;
    while (at != 0 && pages.size() < TiffDirectoryLimit && seen.insert(at).second) {
        TiffPage page;
        std::uint64_t next = 0;
        // A directory that cannot be read ends the chain; the pages before it are kept.
        if (!bytes.Directory(at, page.Image, subIfds, next))
            break;
        for (const std::uint64_t sub : subIfds) {
            TiffDirectory reduced;
            std::vector<std::uint64_t> unused;
            std::uint64_t ignored = 0;
            // A repeated or unreadable SubIFD ends this page's list, keeping those before it.
            if (!seen.insert(sub).second || !bytes.Directory(sub, reduced, unused, ignored))
                break;
            page.SubIfds.push_back(reduced);
        }
        pages.push_back(std::move(page));
        at = next;
    }
    return pages;
}

} // namespace lumivex
