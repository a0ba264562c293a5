// Header fields of URL requests and responses. Field names compare without regard to case, as
// HTTP wants; iteration runs in that case-insensitive order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = lower(static_cast<unsigned char>(a[i]));
            const unsigned char y = lower(static_cast<unsigned char>(b[i]));
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }

private:
    static unsigned char lower(unsigned char c) noexcept { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
};

using HTTPHeaderFields = std::map<std::string, std::string, CaseInsensitiveLess>;

// The value of a field, looked up without regard to case; nullopt when the field is absent.
inline std::optional<std::string> valueForHTTPHeaderField(const HTTPHeaderFields& fields, std::string_view field)
{
    const auto it = fields.find(field);
    if (it == fields.end())
        return std::nullopt;
    return it->second;
}
