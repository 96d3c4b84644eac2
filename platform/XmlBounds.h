#pragma once
// The one reading step every reader of a CFDI passes before any parser sees the text (the
// tree, the schema's check, the viewer of a listed file): one pass over the bytes that refuses
// what no CFDI is like, each bound named with what was found and where. The parsers take
// minutes and gigabytes over some of it (one element of hundreds of thousands of attributes,
// a value of tens of millions of characters), although the file is within its size.
//
// The text is taken as UTF-8 (a file of another encoding arrives converted). Refused: a blank
// text; a byte that is not UTF-8; an element with more attributes, or more namespace
// declarations (xmlns), than XmlMaxAttributes; an attribute value, a text or a comment of more
// than XmlMaxValueChars characters; elements nested deeper than XmlMaxDepth. Whether the text
// is well-formed is the parser's to say, after this.
#include <QByteArrayView>

#include "XmlAttributeBound.h"
#include "XmlDom.h"
#include "platform_export.h"

namespace corvane {

inline constexpr qint64 XmlMaxValueChars = 10'000'000;

// What the pass found besides a refusal: where the text ends while an element is still open
// (a file cut short), for the parser's failure to be told as such.
struct XmlBoundsScan {
    bool endsInside = false;  // the text ends inside an element, a tag or a comment
    QString openElement;      // the innermost one open there, as written
};

// False, with `error` saying why (its code one of XmlDom.h's bounds, XML_ERR_DOCUMENT_EMPTY or
// XmlNotUtf8), when a bound refuses the text.
PLATFORM_EXPORT bool CheckXmlBounds(QByteArrayView utf8, XmlParseError* error, XmlBoundsScan* scan = nullptr);

// Line and column (1-based, in characters) of the text's last character: where a text cut
// short ends.
PLATFORM_EXPORT void XmlEndPosition(QByteArrayView utf8, int* line, int* column);

// "el archivo mide 70 MB y un CFDI mide a lo más 64 MB"; of a size not known (it grew while it
// was read), "el archivo mide más de 64 MB, ...".
PLATFORM_EXPORT QString FileSizeWords(qint64 size, qint64 limit = XmlMaxFileBytes);

}  // namespace corvane
