#include "formats/spool.hpp"

#include <cassert>
#include <cerrno>
#include <cstring>

#include "messages.hpp"

namespace navlog::exporter {

Spool::Spool(std::FILE *document, PointFormat format) : Spool(document, format, nullptr) {
    hold_in(scratch_file(&unheld_));
}

Spool::Spool(std::FILE *document, PointFormat format, std::FILE *file)
    : format_(format), out_(document) {
    hold_in(file);
}

void Spool::hold_in(std::FILE *file) {
    file_ = file;
    if (file_ != nullptr)
        held_.emplace(file_);
}

Spool::~Spool() {
    if (file_ != nullptr)
        std::fclose(file_);
}

void Spool::lose() {
    if (lost_ == 0)
        lost_ = errno != 0 ? errno : EIO;
}

std::string Spool::unheld_warning(std::string_view lacking) const {
    if (unheld_.empty())
        return "";
    return "no temporary file could be made in " + shown(unheld_) + "; " + std::string(lacking);
}

void Spool::text(std::string_view s) {
    if (!held()) {
        out_.text(s);
        ++texts_out_;
        return;
    }
    for (std::size_t at = 0; at < s.size(); at += TEXT_PIECE) {
        std::string_view piece = s.substr(at, TEXT_PIECE);
        std::size_t length = piece.size();
        char *to = held_->reserve(TEXT_HEAD + length);
        *to = at + length == s.size() ? LAST_PIECE : TEXT;
        std::memcpy(to + 1, &length, sizeof length);
        std::memcpy(to + TEXT_HEAD, piece.data(), length);
        held_->commit(to + TEXT_HEAD + length);
    }
}

void Spool::point(Position p) {
    if (!held()) {
        format_(out_, p);
        return;
    }
    char *to = held_->reserve(POINT_RECORD);
    *to = POINT;
    std::memcpy(to + 1, &p, sizeof p);
    held_->commit(to + POINT_RECORD);
}

std::size_t Spool::replay(std::string_view records) {
    std::size_t at = 0;
    while (at < records.size()) {
        const char *record = records.data() + at;
        std::size_t left = records.size() - at;
        if (*record == POINT) {
            if (left < POINT_RECORD)
                break;
            Position p;
            std::memcpy(&p, record + 1, sizeof p);
            format_(out_, p);
            at += POINT_RECORD;
            continue;
        }
        if (*record != TEXT && *record != LAST_PIECE)
            return std::string_view::npos;
        if (left < TEXT_HEAD)
            break;
        std::size_t length;
        std::memcpy(&length, record + 1, sizeof length);
        if (length > TEXT_PIECE)
            return std::string_view::npos;
        if (left < TEXT_HEAD + length)
            break;
        out_.text(records.substr(at + TEXT_HEAD, length));
        if (*record == LAST_PIECE)
            ++texts_out_;
        at += TEXT_HEAD + length;
    }
    return at;
}

void Spool::release() {
    if (!held()) {
        out_.flush();
        return;
    }
    // What never left the buffer needs no file.
    if (!held_->wrote()) {
        std::string_view records = held_->unwritten();
        if (replay(records) != records.size())
            lose();
        held_->discard();
        out_.flush();
        return;
    }
    held_->flush();
    // Rewinding forgets an error: it is looked at first.
    if (std::fflush(file_) != 0 || std::ferror(file_))
        lose();
    std::rewind(file_);
    // Records in blocks; one cut by a block's end waits for the next.
    constexpr std::size_t BLOCK = 1 << 15;
    char block[TEXT_HEAD + TEXT_PIECE + BLOCK];
    std::size_t have = 0;
    for (bool more = true; more;) {
        assert(have < TEXT_HEAD + TEXT_PIECE);  // less than a whole record waits
        std::size_t got = std::fread(block + have, 1, BLOCK, file_);
        more = got > 0;
        have += got;
        std::size_t used = replay(std::string_view(block, have));
        if (used == std::string_view::npos)
            break;  // not what was held: the rest is lost
        std::memmove(block, block + used, have - used);
        have -= used;
    }
    if (have != 0 || std::ferror(file_))
        lose();
    out_.flush();
    held_.reset();
    if (empty_scratch_file(file_)) {
        hold_in(file_);
        return;
    }
    // It cannot be emptied: start afresh with a new one, or hold no more.
    std::fclose(file_);
    hold_in(scratch_file(&unheld_));
}

}  // namespace navlog::exporter
