#pragma once

// The version of the program that wrote a project file, as its "infos"
// block holds it ("2.12.8"): three numbers compared in order.

#include <QString>

#include <cstdint>

namespace OV2 {

struct Version
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;

    constexpr Version() = default;
    constexpr Version(std::uint32_t ma, std::uint32_t mi, std::uint32_t pa) : major(ma), minor(mi), patch(pa) {}

    // "major.minor.patch" followed by anything ("2.9.1-beta"); a text of
    // another form gives 0.0.0, and so does a number too large for 32 bits.
    static Version parse(const QString& text);
    // The version this program writes into its project files.
    static constexpr Version current() { return Version(2, 12, 8); }

    QString toString() const;

    friend constexpr bool operator<(const Version& a, const Version& b)
    {
        if (a.major != b.major)
            return a.major < b.major;
        if (a.minor != b.minor)
            return a.minor < b.minor;
        return a.patch < b.patch;
    }
    friend constexpr bool operator==(const Version& a, const Version& b)
    {
        return a.major == b.major && a.minor == b.minor && a.patch == b.patch;
    }
    friend constexpr bool operator!=(const Version& a, const Version& b) { return !(a == b); }
};

} // namespace OV2
