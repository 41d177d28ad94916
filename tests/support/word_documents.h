// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::testing {

// A page as Word saves HTML: the marker, a commented style sheet with p.MsoNormal in the given colour, the
// WordSection1 division, an empty paragraph holding <o:p></o:p> and a list item with a supportLists block.
// The text appears once, in the first paragraph; filler paragraphs make the page larger.
inline std::string WordPage(const std::string& text, const std::string& colour, int fillerParagraphs = 0)
{
    std::string page = R"(<html xmlns:o="urn:schemas-microsoft-com:office:office"
xmlns:w="urn:schemas-microsoft-com:office:word" xmlns="http://www.w3.org/TR/REC-html40">

<head>
<meta http-equiv=Content-Type content="text/html; charset=windows-1252">
<meta name=ProgId content=Word.Document>
<meta name=Generator content="Microsoft Word 15">
<title>)" + text + R"(</title>
<style>
<!--
 /* Style Definitions */
 p.MsoNormal, li.MsoNormal, div.MsoNormal
	{margin:0in;
	font-size:12.0pt;
	font-family:"Times New Roman",serif;
	color:)" + colour +
                       R"(;}
@page WordSection1
	{size:8.5in 11.0in;
	margin:1.0in 1.25in 1.0in 1.25in;}
div.WordSection1
	{page:WordSection1;}
-->
</style>
</head>

<body lang=EN-US style='tab-interval:.5in'>

<div class=WordSection1>

<p class=MsoNormal>)" + text +
                       R"(</p>

<p class=MsoNormal><o:p></o:p></p>

<p class=MsoListParagraph style='text-indent:-.25in;mso-list:l0 level1 lfo1'><![if !supportLists]><span
style='font-family:"Courier New"'>o<span style='font:7.0pt "Times New Roman"'>&nbsp;&nbsp;
</span></span><![endif]>Item)" +
                       colour + R"(</p>
)";
    for (int k = 0; k < fillerParagraphs; ++k) {
        page += "\n<p class=MsoNormal>Filler paragraph " + std::to_string(k) +
                " of a long page, written so that the file grows to the size of a real letter.<o:p></o:p></p>\n";
    }
    page += R"(
</div>

</body>

</html>
)";
    return page;
}

} // namespace tarvello::testing
