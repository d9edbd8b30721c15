/*
 * Runs the jobs of kestra.h against one engine whose state lasts between calls. A parse publishes
 * a set of entries and a thumbnail, which the enumeration, thumbnail and report jobs then read. To
 * enumerate, job 2 fixes the limits, the direction and the starting cursor, and each job 3
 * delivers the entry under the cursor and moves on. The text library and the HTML template are
 * held apart from the set, so a new parse leaves both in place.
 */
#include "engine.h"

#include "crc32.h"
#include "field_types.h"
#include "file_source.h"
#include "report_writer.h"
#include "tiff_reader.h"

#include <algorithm>
#include <cstring>

namespace kestra {

Engine& engine()
{
    // Built on the first call; every later call gets the same object.
    static Engine instance;
    return instance;
}

int32_t Engine::initialize(const char* const* name)
{
    if (!name || !*name)
        return KES_FAILED;
    // An attached library has to be detached before another can be attached, so a change of
    // library takes two calls.
    if (**name) {
        if (text_.attached())
            return KES_FAILED;
        return text_.attach(*name) ? KES_OK : KES_TEXT_LIBRARY;
    }
    return text_.detach() ? KES_OK : KES_TEXT_LIBRARY;
}

int32_t Engine::begin(uint32_t flags, void* record)
{
    switch (flags & KES_JOB_KIND_MASK) {
    case KES_JOB_RESET:
        return reset(flags);
    case KES_JOB_PARSE:
        return parse(flags, static_cast<const char*>(record));
    case KES_JOB_BEGIN:
        return beginEnumeration(flags, static_cast<KesLimits*>(record));
    case KES_JOB_NEXT:
        return next(flags, record);
    case KES_JOB_THUMBNAIL:
        return thumbnail(static_cast<KesThumbnail*>(record));
    case KES_JOB_CRC: {
        if (!record)
            return 0;
        auto crc = crc32OfFile(static_cast<const char*>(record));
        // An empty file's CRC is 0 too, the same result as for a null path or a failed read. A CRC
        // of 0x80000000 or more comes out negative here and is no KesResult.
        return static_cast<int32_t>(crc.value_or(0));
    }
    case KES_JOB_TEMPLATE:
        if (!record)
            return KES_FAILED;
        return loadTemplate(text_.source(), *static_cast<const KesTemplateJob*>(record), template_);
    case KES_JOB_REPORT:
        return report(flags, record);
    default:
        return KES_FAILED;
    }
}

int32_t Engine::reset(uint32_t flags)
{
    // At least one of the two bits must be set; with both, the thumbnail and the entries go in one
    // call.
    if (!(flags & (KES_RESET_THUMBNAIL | KES_RESET_ENTRIES)))
        return KES_FAILED;
    if (flags & KES_RESET_THUMBNAIL)
        published_.thumbnail = Thumbnail{};
    if (flags & KES_RESET_ENTRIES) {
        published_.sections.clear();
        section_ = entry_ = 0;
    }
    return KES_OK;
}

int32_t Engine::parse(uint32_t flags, const char* path)
{
    if (!path)
        return KES_FAILED;
    FileSource file;
    if (!file.open(path))
        return KES_FAILED;
    ParseOptions options{(flags & KES_PARSE_THUMBNAIL) != 0, (flags & KES_PARSE_PLAIN) != 0};
    // The parse fills a set of its own, so a failure leaves the earlier published set as it was.
    EntrySet working;
    int32_t result = parseTiff(file, options, text_.source(), working);
    if (result < 0)
        return result;
    published_ = std::move(working);
    return result;
}

int32_t Engine::beginEnumeration(uint32_t flags, KesLimits* limits)
{
    if (!limits || published_.sections.empty())
        return KES_FAILED;
    limits_.NameCapacity = std::min<uint32_t>(limits->NameCapacity, 512);
    limits_.TextCapacity = std::min<uint32_t>(limits->TextCapacity, 65536);
    limits_.RawCapacity = std::min<uint32_t>(limits->RawCapacity, 65536);
    backward_ = (flags & KES_BEGIN_BACKWARD) != 0;
    if (backward_) {
        // With sections of 3 and 2 entries the backward walk starts at (1, 1). Taking the last
        // index as size minus 1 relies on each published section having at least one entry.
        section_ = published_.sections.size() - 1;
        entry_ = published_.sections.back().entries.size() - 1;
    } else {
        section_ = entry_ = 0;
    }
    return static_cast<int32_t>(published_.entryCount());
}

// The entry under the cursor. A parse does not move the cursor, so after a
// new file it may lie past the end of the new set: it is then held at the
// last entry.
const Entry* Engine::current()
{
    if (published_.sections.empty())
        return nullptr;
    // A cursor at (4, 10) over a new set of two sections, the last with 5 entries, becomes (1, 4).
    // If only the entry index is too large, the cursor stays in its section and moves to that
    // section's last entry.
    if (section_ >= published_.sections.size()) {
        section_ = published_.sections.size() - 1;
        entry_ = published_.sections[section_].entries.size() - 1;
    }
    const auto& entries = published_.sections[section_].entries;
    if (entry_ >= entries.size())
        entry_ = entries.size() - 1;
    return &entries[entry_];
}

// Moves on; KES_END when the entry just delivered was the last one in the
// walking direction (the cursor then stays on it).
int32_t Engine::advance()
{
    const auto& sections = published_.sections;
    // Going backwards, leaving a section's first entry leads to the last entry of the section
    // before it.
    if (backward_) {
        if (entry_ > 0) {
            --entry_;
            return KES_OK;
        }
        if (section_ == 0)
            return KES_END;
        --section_;
        entry_ = sections[section_].entries.size() - 1;
        return KES_OK;
    }
    if (entry_ + 1 < sections[section_].entries.size()) {
        ++entry_;
        return KES_OK;
    }
    // As the cursor stays put at the end, one more job 3 delivers the same entry and returns
    // KES_END again.
    if (section_ + 1 >= sections.size())
        return KES_END;
    ++section_;
    entry_ = 0;
    return KES_OK;
}

namespace {
void copyText(char* to, uint32_t capacity, const std::string& text)
{
    // Without this test, capacity - 1 would wrap round to 4,294,967,295 and the whole text would
    // be written. A capacity of 8 keeps 7 bytes and the NUL.
    if (capacity == 0)
        return;
    size_t n = std::min<size_t>(text.size(), capacity - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}
} // namespace

int32_t Engine::next(uint32_t flags, void* record)
{
    if (!record)
        return KES_FAILED;
    // Every failure below returns before advance(), so the entry is still under the cursor for the
    // next call.
    const Entry* e = current();
    if (!e)
        return KES_FAILED;
    if (flags & KES_NEXT_RAW) {
        auto* raw = static_cast<KesRawEntry*>(record);
        raw->ByteOrder = e->byteOrder;
        raw->Tag = e->rawTag;
        raw->Type = e->rawType;
        raw->Cut = e->cut ? static_cast<uint16_t>(e->raw.size() + 1) : 0;
        raw->Count = e->rawCount;
        const bool bigEndian = e->byteOrder == kBigEndian;
        // The record keeps type and count as the file stores them, but the size calculation needs
        // their values. A big-endian SHORT, bytes 00 03, is held as 0x0300 and swapped to 3.
        const uint16_t type = bigEndian ? uint16_t(e->rawType >> 8 | e->rawType << 8) : e->rawType;
        uint32_t count = e->rawCount;
        if (bigEndian)
            count = __builtin_bswap32(count);
        // The product is taken in 64 bits, as a count from the file times the element size can
        // pass 32 bits.
        uint64_t valueBytes = uint64_t{count} * elementSize(type);
        size_t n = static_cast<size_t>(std::min<uint64_t>({valueBytes, limits_.RawCapacity, 65536}));
        // A cut value delivers only bytes the entry holds. One that is not cut is filled up with
        // zeros: for 10 value bytes with 6 held and room for 16, 6 are copied and 4 cleared.
        if (e->cut)
            n = std::min(n, e->raw.size());
        auto* bytes = reinterpret_cast<uint8_t*>(raw) + sizeof(KesRawEntry);
        size_t placed = std::min(n, e->raw.size());
        if (placed)
            std::memcpy(bytes, e->raw.data(), placed);
        if (n > placed)
            std::memset(bytes + placed, 0, n - placed);
    } else {
        // Name and text come from the published entry, yet a library must be attached at the time
        // of this call.
        if (!text_.attached())
            return KES_NO_TEXT_LIBRARY;
        auto* text = static_cast<KesTextEntry*>(record);
        if (!text->Name || !text->Text)
            return KES_FAILED;
        text->Kind = e->kind;
        text->Tag = e->tag;
        copyText(text->Name, limits_.NameCapacity, e->name);
        copyText(text->Text, limits_.TextCapacity, e->text);
    }
    return advance();
}

int32_t Engine::thumbnail(KesThumbnail* record)
{
    if (!record)
        return KES_FAILED;
    const Thumbnail& t = published_.thumbnail;
    if (t.bytes.empty())
        return KES_NO_THUMBNAIL;
    // Normally takes two calls: the first, with another Size such as 0, learns the length, and the
    // second passes that length and a buffer. A wrong Size is no error; it copies nothing and is
    // replaced by the right one.
    if (record->Size == t.bytes.size()) {
        if (!record->Buffer)
            return KES_FAILED;
        std::memcpy(record->Buffer, t.bytes.data(), t.bytes.size());
    }
    record->Size = static_cast<uint32_t>(t.bytes.size());
    record->Compression = t.compression;
    return KES_OK;
}

int32_t Engine::report(uint32_t flags, void* record)
{
    // Reports need at least one published section; a thumbnail alone is not enough.
    if (!record || published_.sections.empty())
        return KES_FAILED;
    switch (flags & 0xFF00) {
    case KES_REPORT_CSV:
        return writeCsv(published_, *static_cast<const KesCsvJob*>(record));
    case KES_REPORT_HTML:
        return writeHtml(published_, template_, *static_cast<const KesHtmlJob*>(record), nullptr);
    case KES_REPORT_HTML_LONG: {
        const auto* job = static_cast<const KesLongHtmlJob*>(record);
        // The long record goes along as a whole beside its Common part; the short form passes null
        // in its place.
        return writeHtml(published_, template_, job->Common, job);
    }
    default:
        return KES_FAILED;
    }
}

} // namespace kestra
