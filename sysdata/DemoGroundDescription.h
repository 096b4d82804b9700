// The ground-description table of the demo borehole type: its configuration
// (one standard, two ground types, soil and colour coded through the demo
// dictionaries, a small style-sheet pair) and the layers of the boreholes.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_ObjectTypeDefinitions;
class TSClass_StavixObject;

inline constexpr const char16_t* kDemoGroundDescriptionTable = u"BHGROUND";

// The style-sheet pair of the demo standard (XSLT 1.0, text output).
// A main layer reads "<ground type>, <soil>, <colour> (<from>-<to> <unit>)".
inline constexpr const char* kDemoGroundMainSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\" encoding=\"UTF-8\"/><xsl:template match=\"/MAINLAYER\">"
    "<xsl:for-each select=\"INTERBEDDING/GROUNDTYPE\"><xsl:if test=\"position() &gt; 1\"> with </xsl:if>"
    "<xsl:value-of select=\"@Name\"/><xsl:for-each select=\"PROPERTY/CONTENT\">, <xsl:value-of "
    "select=\"@Value\"/></xsl:for-each></xsl:for-each> (<xsl:value-of select=\"@From\"/>-<xsl:value-of "
    "select=\"@To\"/><xsl:text> </xsl:text><xsl:value-of select=\"@Unit\"/>)</xsl:template></xsl:stylesheet>";
inline constexpr const char* kDemoGroundSubSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\" encoding=\"UTF-8\"/><xsl:template match=\"/SUBLAYER\">"
    "<xsl:value-of select=\"@From\"/>-<xsl:value-of select=\"@To\"/>: <xsl:for-each select=\"INTERBEDDING/GROUNDTYPE\">"
    "<xsl:value-of select=\"@Name\"/></xsl:for-each></xsl:template></xsl:stylesheet>";

// Writes BHGROUND.UGL into the system library and loads it into the
// registry of configurations (created when missing).
void WriteDemoGroundDescriptionConfig(const String& syslib);

// The layers of demo borehole n (1-3) in the object's ground-description
// table: the same depths and codes as its coded layer table.
void FillDemoGroundDescription(TSClass_StavixObject& object, int n);

// The ground description of demo borehole 1 as class XML, beside the
// measurement import's files of the demo root (the file "geoldesc --file"
// of the developer tool reads with SYSLIB/BHGROUND.UGL).
inline constexpr const char16_t* kDemoGroundDescriptionFile = u"import/BHGROUND-B1.xml";
// Writes the object's ground description (FillDemoGroundDescription) as
// class XML into the file, its folder made when missing.
void WriteDemoGroundDescriptionFile(TSClass_StavixObject& object, const String& fileName);

}  // namespace stavix
