/*
 * Builds reproducible test tables and reduces a table to one number for comparison. GenerateOrders
 * seeds a single random generator and passes it by reference through the text helpers, so each
 * order depends on how many numbers were drawn before it. Adding, dropping or reordering a draw,
 * or resizing a word list, changes the table that a given seed produces. TableChecksum draws
 * nothing and depends only on the table's contents.
 */
#include "bench/order_generator.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>

#include "model/order_table.h"

namespace bench {

namespace {

// The array size must match the entries: one removed without lowering the size leaves an empty
// view at the end, which Pick can return.
constexpr std::array<std::string_view, 14> kActions = {
    "Wartung",     "Prüfung",        "Erneuerung",
    "Reparatur",   "Einbau",         "Austausch",
    "Überprüfung", "Inbetriebnahme", "Schulung zur Bedienung",
    "Beschaffung", "Reinigung",      "Abnahme",
    "Planung",     "Dokumentation",
};

constexpr std::array<std::string_view, 14> kObjects = {
    "der Lüftungsanlage", "des Heizkessels",      "der Türschließer",  "der Brandschutzklappen",
    "der Büroküche",      "der Außenbeleuchtung", "des Aufzugs",       "der Drucker",
    "der Sanitäranlagen", "der Fußbodenheizung",  "der Schließanlage", "der Notstromversorgung",
    "der Rauchmelder",    "der Jalousien",
};

constexpr std::array<std::string_view, 12> kPlaces = {
    "in Halle 3",        "im Gebäude Süd",       "im Werk Köln-Mülheim", "im 2. OG",
    "im Lager Nürnberg", "am Empfang",           "in der Kantine",       "im Großraumbüro",
    "in Münster",        "im Rechenzentrum Ost", "in der Werkstatt",     "im Außenlager",
};

constexpr std::array<std::string_view, 10> kDepartments = {
    "Vertrieb Süd", "Technik", "Einkauf",  "Personal", "Gebäudeservice",
    "Fuhrpark",     "IT",      "Qualität", "Lager",    "Geschäftsführung",
};

constexpr std::array<std::string_view, 12> kFirms = {
    "Müller",   "Schäfer", "Kühn",   "Weiß",     "Bäcker", "Jäger",
    "Schröder", "Günther", "Krüger", "Hoffmann", "Köhler", "Groß",
};

constexpr std::array<std::string_view, 8> kFirmKinds = {
    "Haustechnik GmbH", "& Söhne KG",       "Gebäudereinigung", "Elektro GmbH & Co. KG",
    "Aufzüge AG",       "Brandschutz e.K.", "Sanitär GmbH",     "Facility Services",
};

template <typename Array>
std::string_view Pick(const Array& words, std::mt19937& rng) {
    return words[std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(rng)];
}

// Cuts a UTF-8 text to at most maxChars characters, never inside a character.
void CutToChars(std::string& text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others count. The cut comes
        // where the character after the last allowed one begins: "Prüfung" cut to 3 is resized to
        // 4 bytes, "Prü".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == maxChars) {
                text.resize(i);
                return;
            }
            ++chars;
        }
    }
}

// Three titles in four name a place. The cut ignores words, so "Austausch des Aufzugs" cut to 10
// characters keeps a trailing blank.
std::string Title(std::mt19937& rng) {
    std::string title(Pick(kActions, rng));
    title += ' ';
    title += Pick(kObjects, rng);
    if (rng() % 4 != 0) {
        title += ' ';
        title += Pick(kPlaces, rng);
    }
    // The shortest combination has more than 10 characters; cut to a length of 10..60.
    CutToChars(title, std::uniform_int_distribution<std::size_t>(10, 60)(rng));
    return title;
}

std::string CostCentre(std::mt19937& rng) {
    if (rng() % 3 == 0) {
        return std::string(Pick(kDepartments, rng));
    }
    return "KST " + std::to_string(std::uniform_int_distribution<int>(1000, 9999)(rng));
}

std::string Company(std::mt19937& rng) {
    std::string name(Pick(kFirms, rng));
    name += ' ';
    name += Pick(kFirmKinds, rng);
    return name;
}

void Mix(std::uint64_t& hash, std::uint64_t value) {
    // The old hash enters shifted as well as plain, which makes the result depend on the order of
    // the values.
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
}

void Mix(std::uint64_t& hash, const std::string& text) {
    // The length goes first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" feed different sequences.
    Mix(hash, text.size());
    for (const char c : text) {
        Mix(hash, static_cast<unsigned char>(c));
    }
}

}  // namespace

void GenerateOrders(std::int32_t count, std::uint32_t seed, COrderTable& table,
                    std::int32_t stride) {
    std::mt19937 rng(seed);
    // IDs ending in 7 are external; each takes at most its share of the budget.
    const std::int32_t externals = std::max(1, (count + 2) / 10);
    // For 1000 orders, externals is 1002 / 10 = 100 and each may cost up to a hundredth of the
    // budget. The lower limit of 1 above avoids a division by zero for fewer than 8 orders.
    const std::int32_t share = CBudget::kStartingBudget / externals;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t id = i * stride;
        // Mostly short jobs, some long ones.
        const std::int32_t effort =
            std::uniform_int_distribution<int>(1, rng() % 2 == 0 ? 20 : 365)(rng);
        // Drawn into locals, one statement each, because the evaluation order of function
        // arguments is unspecified and would leave the sequence of draws open.
        std::string title = Title(rng);
        std::string costCentre = CostCentre(rng);
        // The index decides, not the ID: with a stride of 2 the first external order has ID 14.
        if (i % 10 == 7) {
            const std::int32_t cost = std::min<std::int32_t>(
                std::uniform_int_distribution<int>(0, share)(rng), CBudget::kMaxDailyRate * effort);
            table.AddExternal(id, std::move(title), std::move(costCentre), effort, Company(rng),
                              cost);
        } else {
            table.AddInternal(id, std::move(title), std::move(costCentre), effort,
                              std::uniform_int_distribution<int>(1000, 9999)(rng));
        }
        table.SetStatus(static_cast<std::int32_t>(rng() % 4), id);
    }
}

std::uint64_t TableChecksum(const COrderTable& table) {
    std::uint64_t hash = 0;
    // The order of visits and of the fields below is part of the result. An empty table gives 0.
    table.ForEachOrderAscending([&hash](const OrderData& data) {
        Mix(hash, static_cast<std::uint32_t>(data.id));
        Mix(hash, static_cast<std::uint32_t>(data.effort));
        Mix(hash, static_cast<std::uint32_t>(data.employeeId));
        Mix(hash, static_cast<std::uint32_t>(data.cost));
        Mix(hash, static_cast<std::uint32_t>(data.status));
        Mix(hash, data.title);
        Mix(hash, data.costCentre);
        Mix(hash, data.company);
    });
    return hash;
}

}  // namespace bench
