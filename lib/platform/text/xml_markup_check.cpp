#include "platform/text/xml_markup_check.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace v7::platform {

namespace {

struct Walk {
    XML_Parser parser = nullptr;
    int nMaxDepth = 0;
    int nDepth = 0;
    XmlMarkupCheck result;
};

void XMLCALL OnStart(void* data, const XML_Char*, const XML_Char**) {
    auto* walk = static_cast<Walk*>(data);
    if (++walk->nDepth > walk->nMaxDepth && !walk->result.bTooDeep) {
        walk->result.bTooDeep = true;
        walk->result.nLine = XML_GetCurrentLineNumber(walk->parser);
        (void)XML_StopParser(walk->parser,
                             XML_FALSE);  // refused only when parsing has ended already
    }
}

void XMLCALL OnEnd(void* data, const XML_Char*) { --static_cast<Walk*>(data)->nDepth; }

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Walk*>(data)->result.bDoctype = true;
}

}  // namespace

XmlMarkupCheck CheckXmlMarkup(std::string_view bytes, int maxDepth) {
    Walk walk;
    walk.nMaxDepth = maxDepth;
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                   &XML_ParserFree);
    if (!parser) {
        walk.result.strError = "out of memory";
        return walk.result;
    }
    walk.parser = parser.get();
    XML_SetUserData(parser.get(), &walk);
    XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
    XML_SetStartDoctypeDeclHandler(parser.get(), &OnDoctype);
    // expat takes at most INT_MAX bytes a call; a longer document goes in pieces.
    XML_Status status = XML_STATUS_OK;
    std::string_view rest = bytes;
    do {
        const size_t piece = std::min<size_t>(rest.size(), INT_MAX);
        const bool last = piece == rest.size();
        status = XML_Parse(parser.get(), rest.data(), static_cast<int>(piece),
                           last ? XML_TRUE : XML_FALSE);
        rest.remove_prefix(piece);
    } while (status == XML_STATUS_OK && !rest.empty());
    if (walk.result.bTooDeep) return walk.result;
    if (status == XML_STATUS_OK) {
        walk.result.bWellFormed = true;
    } else {
        walk.result.strError = XML_ErrorString(XML_GetErrorCode(parser.get()));
        walk.result.nLine = XML_GetCurrentLineNumber(parser.get());
    }
    return walk.result;
}

}  // namespace v7::platform
