#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A pull reader of the XML a workbook's sheet and strings are written in, read as they are
// unpacked. It checks what makes the file well-formed (tags closed in order, attributes quoted,
// entities and character references known and valid, one root) and gives elements by their
// name without prefix; attributes by their name as written. Comments, processing instructions
// and CDATA sections are taken as XML takes them; a document type declaration is refused, as
// no spreadsheet writes one and its entities are what XML bombs are made of.
//
// Qt's QXmlStreamReader took 10 to 14 s alone for the sheet of a million orders; the whole
// import of such a workbook takes about 2 s with this.
namespace zmr {

class XmlScanner {
  public:
    // Fills up to capacity bytes; 0 at the end, -1 when the input is broken.
    using Source = std::function<std::ptrdiff_t(char* out, std::size_t capacity)>;
    enum class Token { StartElement, EndElement, Text, End, Error };

    explicit XmlScanner(Source source);

    Token Next();
    // The element's name without its prefix (start and end elements).
    std::string_view Name() const { return name; }
    // Whether that name is this one (names are short: a loop, no library call).
    bool NameIs(std::string_view other) const {
        if (name.size() != other.size()) {
            return false;
        }
        for (std::size_t i = 0; i < other.size(); ++i) {
            if (name[i] != other[i]) {
                return false;
            }
        }
        return true;
    }
    // The value of the start element's attribute named so (prefix included), decoded. False
    // when there is none.
    bool Attribute(std::string_view attribute, std::string& value) const;
    // Appends a text token's characters, decoded, to out.
    void AppendText(std::string& out) const;
    // Whether the input itself failed (rather than its XML).
    bool SourceFailed() const { return sourceFailed; }

  private:
    struct RawAttribute {
        std::string_view name, value;
    };

    bool Fill();
    bool Find(std::string_view what, std::size_t from, std::size_t& at);
    bool FindByte(char what, std::size_t from, std::size_t& at);
    Token Fail();
    Token StartTag();
    Token EndTag();
    Token DecodedText();

    Source source;
    std::string buffer;
    std::size_t pos = 0, end = 0;
    bool eof = false, sourceFailed = false, failed = false, overflow = false;
    bool pendingEnd = false;
    bool rootSeen = false;
    bool started = false;
    std::vector<std::string> open;
    std::size_t depth = 0;
    std::string_view name;
    std::vector<RawAttribute> attributes;
    std::string_view text;
    std::string decoded;
    bool hasDecoded = false;
};

// Decodes XML character data (entities, character references, line ends) onto out. False
// when it holds an unknown entity or a reference to no XML character.
bool AppendXmlText(std::string_view raw, std::string& out);

}  // namespace zmr
