/*
 * Builds a complete OpenDocument presentation in memory as four strings and hands them to
 * WriteZipFixture as one package. One loop fills two strings in step: a drawing-page style and the
 * page that refers to it, tied together by the slide number. Those strings go into content.xml,
 * while styles.xml supplies the master page that the pages name and the manifest lists both parts.
 * The slide colours come from kSlideColours, so a test can compare what it sees with the same
 * constants.
 */
#include "odp_fixture.h"

#include "zip_fixture.h"

namespace v7test {

bool WriteThreeSlidePresentation(const std::string& path) {
    // Both XML parts share these declarations. Each piece but the last ends in a blank, which
    // keeps the attributes apart once the literals are joined.
    const std::string ns =
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
        R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
        R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
        R"(xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.2")";
    std::string styles, pages;
    // The count must match the entries of kSlideColours, which is indexed by i.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        styles += R"(<style:style style:name="dp)" + n +
                  R"(" style:family="drawing-page">)"
                  R"(<style:drawing-page-properties draw:fill="solid" draw:fill-color=")" +
                  std::string(kSlideColours[i]) +
                  R"(" presentation:background-visible="true"/></style:style>)";
        // For i = 1 this gives page Slide2 with style dp2, which is green, and the text "Slide 2".
        pages +=
            R"(<draw:page draw:name="Slide)" + n + R"(" draw:style-name="dp)" + n +
            R"(" draw:master-page-name="Plain">)"
            R"(<draw:frame svg:x="1cm" svg:y="1cm" svg:width="8cm" svg:height="2cm"><draw:text-box>)"
            R"(<text:p>Slide )" +
            n + R"(</text:p></draw:text-box></draw:frame></draw:page>)";
    }
    const std::string content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )" + ns +
        "><office:automatic-styles>" + styles +
        "</office:automatic-styles><office:body><office:presentation>" + pages +
        "</office:presentation></office:body></office:document-content>";
    // The master page is empty, but its name must stay "Plain", because every draw:page refers to
    // it.
    const std::string masters =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles )" + ns +
        R"(><office:master-styles><style:master-page style:name="Plain"/>)"
        "</office:master-styles></office:document-styles>";
    const std::string manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
        R"(</manifest:manifest>)";
    // OpenDocument wants mimetype as the first entry and stored uncompressed, so the order of this
    // list matters. Its text must equal the media type that the manifest gives for "/".
    return WriteZipFixture(path,
                           {{"mimetype", "application/vnd.oasis.opendocument.presentation", false},
                            {"content.xml", content, true},
                            {"styles.xml", masters, true},
                            {"META-INF/manifest.xml", manifest, true}});
}

}  // namespace v7test
