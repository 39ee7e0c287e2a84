#include "job/screens/screen_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace tagsmith {
namespace {

constexpr int centred = -1;  // indent and trailing blanks split the spare columns evenly
constexpr int anyCount = -2;

struct Layout {
  int colour;
  int length;
  int indent;
  int trailing;
};

int leadingBlanks(const std::string& s) {
  const auto at = s.find_first_not_of(' ');
  return static_cast<int>(at == std::string::npos ? s.size() : at);
}

int trailingBlanks(const std::string& s) {
  const auto at = s.find_last_not_of(' ');
  return static_cast<int>(at == std::string::npos ? s.size() : s.size() - at - 1);
}

void expectLayout(const ScreenRow& row, const Layout& layout) {
  const std::string text = row.text;
  EXPECT_EQ(row.colour.number(), layout.colour);
  EXPECT_EQ(static_cast<int>(text.size()), layout.length);
  const int indent = leadingBlanks(text);
  const int trailing = trailingBlanks(text);
  if (layout.indent == centred) {
    EXPECT_LE(std::abs(indent - trailing), 1) << indent << " / " << trailing;
    EXPECT_GT(indent, 0);
  } else {
    EXPECT_EQ(indent, layout.indent);
    if (layout.trailing != anyCount) {
      EXPECT_EQ(trailing, layout.trailing);
    }
  }
}

TEST(ScreenTextsTest, BannerRowsKeepTheirLayout) {
  const Layout layouts[] = {
      {9, 77, 3, 0},
      {15, 79, centred, centred},
      {7, 77, 22, 15},
      {7, 77, 13, 7},
      {7, 77, centred, centred},
      {7, 77, centred, centred},
      {12, 77, 7, 4},
      {9, 77, 3, 0},
  };
  for (std::size_t i = 0; i < bannerRows.size(); ++i) {
    SCOPED_TRACE("banner row " + std::to_string(i + 1));
    expectLayout(bannerRows[i], layouts[i]);
  }
  EXPECT_EQ(std::string(bannerRows[0].text), "   " + std::string(74, '='));
  EXPECT_EQ(std::string(bannerRows[7].text), bannerRows[0].text);
  EXPECT_EQ(
      std::string(bannerRows[2].text),
      std::string(22, ' ') + "A Feature for your Files.BBS Directories" + std::string(15, ' '));
  EXPECT_EQ(std::string(bannerRows[3].text),
            std::string(13, ' ') + "Add user names to the files they upload in your Files.BBS" +
                std::string(7, ' '));
  EXPECT_NE(std::string(bannerRows[1].text).find("Maximus"), std::string::npos);
  EXPECT_NE(std::string(bannerRows[4].text).find("TAGSMITH"), std::string::npos);
  const std::string authorship = bannerRows[5].text;
  EXPECT_NE(authorship.find("2026"), std::string::npos);
  EXPECT_NE(authorship.find("the TAGSMITH authors"), std::string::npos);
}

TEST(ScreenTextsTest, ClosingNoticeRowsKeepTheirLayout) {
  const Layout layouts[] = {
      {9, 77, 4, 0},        {15, 77, 5, 2}, {12, 77, 4, 0}, {7, 74, 4, 0},
      {7, 77, 4, anyCount}, {7, 73, 4, 0},  {12, 77, 4, 0}, {15, 77, 14, 11},
      {9, 77, 4, 0},        {9, 0, 0, 0},   {9, 47, 0, 0},
  };
  for (std::size_t i = 0; i < closingNoticeRows.size(); ++i) {
    SCOPED_TRACE("notice row " + std::to_string(i + 1));
    expectLayout(closingNoticeRows[i], layouts[i]);
  }
  EXPECT_EQ(std::string(closingNoticeRows[0].text), "    " + std::string(73, '='));
  EXPECT_EQ(std::string(closingNoticeRows[2].text), "    " + std::string(73, '-'));
  EXPECT_EQ(std::string(closingNoticeRows[6].text), closingNoticeRows[2].text);
  EXPECT_EQ(std::string(closingNoticeRows[8].text), closingNoticeRows[0].text);
  EXPECT_EQ(std::string(closingNoticeRows[10].text),
            "Press any key or wait 10 seconds to continue...");
  for (const std::size_t capitals : {1u, 7u}) {
    const std::string text = closingNoticeRows[capitals].text;
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](unsigned char c) {
      return std::islower(c) != 0;
    })) << text;
  }
}

TEST(ScreenTextsTest, NoBannerTextShowsBeyondAShorterNoticeRow) {
  for (std::size_t i = 0; i < bannerRows.size(); ++i) {
    const std::string banner = bannerRows[i].text;
    const std::string notice = closingNoticeRows[i].text;
    if (notice.size() >= banner.size()) continue;
    EXPECT_EQ(banner.find_first_not_of(' ', notice.size()), std::string::npos)
        << "row " << i + 1 << ": " << banner.substr(notice.size());
  }
}

TEST(ScreenTextsTest, ProgressTexts) {
  EXPECT_EQ(std::string(firingUpRow.text), "    Firing up TAGSMITH... please wait...");
  EXPECT_EQ(std::string(processingRow.text), "Processing Ul.log for new files");
  EXPECT_EQ(std::string(shuttingDownRow.text), "    Shutting down TAGSMITH... please wait...");
  for (const ScreenRow& row : {firingUpRow, processingRow, shuttingDownRow}) {
    EXPECT_EQ(row.colour.number(), 15) << row.text;
  }
}

TEST(ScreenTextsTest, CentringSendsAHalfToTheEvenColumn) {
  EXPECT_EQ(centredColumn(processingRow.text), 24);
  struct Case {
    int length;
    int column;
  };
  const Case cases[] = {{31, 24}, {33, 24}, {29, 26}, {30, 25},
                        {0, 40},  {79, 0},  {81, 0},  {83, -2}};
  for (const Case& c : cases) {
    EXPECT_EQ(centredColumn(spaces(c.length)), c.column) << c.length;
  }
}

}  // namespace
}  // namespace tagsmith
