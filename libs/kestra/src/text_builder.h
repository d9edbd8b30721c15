// Appending to a display text that never grows past its 65,535 characters.
#pragma once

#include "entry_set.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace kestra {

class TextBuilder {
public:
    explicit TextBuilder(size_t limit = kTextLimit) : limit_(limit) {}

    void append(std::string_view s)
    {
        if (text_.size() >= limit_)
            return;
        text_.append(s.substr(0, limit_ - text_.size()));
    }
    void append(char c)
    {
        if (text_.size() < limit_)
            text_.push_back(c);
    }
    // Only ever called with the formatter's own literal formats.
    [[gnu::format(printf, 2, 3)]] void appendf(const char* format, ...)
    {
        char piece[128];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(piece, sizeof piece, format, args);
        va_end(args);
        if (n > 0)
            append(std::string_view(piece, std::min<size_t>(size_t(n), sizeof piece - 1)));
    }
    // Room for n more characters at the end (fewer where the limit comes
    // first), for the caller to write in place.
    std::span<char> extend(size_t n)
    {
        const size_t old = text_.size();
        const size_t room = old >= limit_ ? 0 : std::min(n, limit_ - old);
        text_.resize(old + room);
        return {text_.data() + old, room};
    }
    // Removes a trailing two-character separator.
    void cutTwo()
    {
        if (text_.size() >= 2)
            text_.resize(text_.size() - 2);
    }
    // Trailing blanks of texts longer than two characters go.
    void trim()
    {
        if (text_.size() <= 2)
            return;
        while (!text_.empty() && text_.back() == ' ')
            text_.pop_back();
    }
    // Replaces the second-to-last character, when there is one.
    void setSecondLast(char c)
    {
        if (text_.size() >= 2)
            text_[text_.size() - 2] = c;
    }

    std::string take() { return std::move(text_); }
    const std::string& str() const { return text_; }

private:
    size_t limit_;
    std::string text_;
};

} // namespace kestra
