// SPDX-License-Identifier: MIT
// The texts table and how a start's outcome is shown through it.
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The outcomes whose texts are checked on every chain below.
constexpr Outcome Outcomes[] = {
    Outcome::Found,       Outcome::NotSupported, Outcome::NothingAnswering, Outcome::Blank,
    Outcome::OtherDesign, Outcome::NoPort,       Outcome::CableFailed};
// Unknown means no chain was recognised, so no chain text is expected for it.
constexpr BoardChain Chains[] = {BoardChain::Unknown, BoardChain::Fpga, BoardChain::FpgaWithXcf};

TEST(TextsTest, EveryTextHasItsJapaneseAndItsEnglishOnce) {
    std::set<std::string> japanese;
    std::set<std::string> english;
    // Each index is cast back to Text, so the enumerators are taken to run from 0 to TextCount
    // minus one without gaps.
    for (int i = 0; i < TextCount; ++i) {
        const Text text = static_cast<Text>(i);
        SCOPED_TRACE(i);
        ASSERT_NE(Japanese(text), nullptr);
        ASSERT_NE(English(text), nullptr);
        EXPECT_NE(std::string(Japanese(text)), "");
        EXPECT_NE(std::string(English(text)), "");
        // insert reports false when another text already had the same string, catching a
        // duplicated entry in either language.
        EXPECT_TRUE(japanese.insert(Japanese(text)).second) << Japanese(text);
        EXPECT_TRUE(english.insert(English(text)).second) << English(text);
        // Japanese is multi-byte UTF-8 throughout; English is plain ASCII.
        for (const char c : std::string(English(text)))
            EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0);
    }
}

// Every outcome on every chain: what each front end has to say is in the table.
TEST(TextsTest, EveryOutcomeHasItsTexts) {
    for (const Outcome outcome : Outcomes) {
        for (const BoardChain chain : Chains) {
            // Outcome times ten plus chain names the pair in one number: outcome 4 on chain 2
            // traces as 42.
            SCOPED_TRACE(static_cast<int>(outcome) * 10 + static_cast<int>(chain));
            const DetectionTexts texts = TextsFor({outcome, chain});
            // A chain text exists exactly when the chain is known, whatever the outcome.
            EXPECT_EQ(texts.chain.has_value(), chain != BoardChain::Unknown);
            // A box belongs only to the four failed detections; Found, NoPort and CableFailed get
            // none.
            const bool failedDetection = outcome != Outcome::Found && outcome != Outcome::NoPort &&
                                         outcome != Outcome::CableFailed;
            EXPECT_EQ(texts.box.has_value(), failedDetection);
        }
    }
}

// The window's Japanese and lamero-capture's English for each outcome, byte for byte.
TEST(TextsTest, OutcomesSayWhatTheyAlwaysSaid) {
    // box, caption and status are the window's Japanese texts; english is the box text's English
    // alone.
    struct Case {
        Outcome outcome;
        const char* box;
        const char* caption;
        const char* status;
        const char* english;
    };
    // Only the four outcomes that carry a box are listed, each with the exact bytes expected.
    const Case cases[] = {
        {Outcome::NotSupported, "対応していないデバイスの接続です", "エラー",
         "デバイスが見つかりません", "an unsupported device is on the JTAG chain"},
        {Outcome::NothingAnswering, "ターゲットボードの配線と電源を確認してください",
         "デバイスが見つかりません", "デバイスが見つかりません",
         "no device found: check the target board's wiring and power"},
        {Outcome::Blank, "FPGAのコンフィギュレーションを行ってください", "FPGAがブランクです",
         "FPGAがコンフィギュレーションされていません",
         "the FPGA is blank: configure it with the FFT design"},
        {Outcome::OtherDesign, "FPGAが正しく動作していません", "エラー",
         "FPGAが正しく動作していません", "the FPGA does not answer as the FFT design does"},
    };
    for (const Case& c : cases) {
        // On an unknown chain, so no chain text is involved here.
        const DetectionTexts texts = TextsFor({c.outcome, BoardChain::Unknown});
        ASSERT_TRUE(texts.box.has_value());
        EXPECT_STREQ(Japanese(*texts.box), c.box);
        // Caption and status are plain texts, unlike the optional box.
        EXPECT_STREQ(Japanese(texts.caption), c.caption);
        EXPECT_STREQ(Japanese(texts.status), c.status);
        EXPECT_STREQ(English(*texts.box), c.english);
    }
    // With a known chain the chain text names the parts found; FpgaWithXcf adds XCF to Spartan3.
    EXPECT_STREQ(Japanese(*TextsFor({Outcome::Found, BoardChain::FpgaWithXcf}).chain),
                 "Spartan3とXCFが見つかりました");
    EXPECT_STREQ(English(*TextsFor({Outcome::Found, BoardChain::Fpga}).chain),
                 "board found: Spartan3");
}

// Records each call as one string in call order, so a test compares the whole sequence; a box
// reads "box text | caption".
class Recorder : public DetectionReporter {
  public:
    void ShowMessageBox(const std::string& text, const std::string& caption) override {
        events.push_back("box " + text + " | " + caption);
    }
    void SetBoardStatus(const std::string& text) override { events.push_back("status " + text); }
    std::vector<std::string> events;
};

TEST(TextsTest, ReportShowsTheChainThenTheBoxThenTheStatus) {
    Recorder blank;
    // False because the outcome is not Found: the chain status comes first, then the box, then the
    // final status replaces the chain status.
    EXPECT_FALSE(ReportDetection({Outcome::Blank, BoardChain::Fpga}, blank));
    EXPECT_EQ(blank.events,
              (std::vector<std::string>{
                  "status Spartan3が見つかりました",
                  "box FPGAのコンフィギュレーションを行ってください | FPGAがブランクです",
                  "status FPGAがコンフィギュレーションされていません"}));
    // A cable that failed after the chain was recognised leaves the chain shown, no box.
    Recorder cable;
    // A failed cable on a known chain gives only the chain status, with no box and no later
    // status.
    EXPECT_FALSE(ReportDetection({Outcome::CableFailed, BoardChain::FpgaWithXcf}, cable));
    EXPECT_EQ(cable.events, std::vector<std::string>{"status Spartan3とXCFが見つかりました"});
    Recorder found;
    // Only Found returns true, and it adds nothing beyond the chain status.
    EXPECT_TRUE(ReportDetection({Outcome::Found, BoardChain::FpgaWithXcf}, found));
    EXPECT_EQ(found.events, std::vector<std::string>{"status Spartan3とXCFが見つかりました"});
}

}  // namespace

namespace {

// Fill puts each argument into its numbered placeholder; inserted words are not scanned again, so
// %1 replaced by "%2" stays "%2" while the text's own %2 becomes x.
TEST(TextsTest, FillReplacesThePlaceholdersOfTheTextOnly) {
    EXPECT_EQ(Fill(Japanese(Text::XvcConnected), "[::1]:2542"),
              "XVCケーブル [::1]:2542 に接続しました");
    // An address that holds a placeholder of its own is shown as it is.
    EXPECT_EQ(Fill("%1 and %2", "%2", "x"), "%2 and x");
}

TEST(TextsTest, EveryFtdiFailureNamesTheCableAndTheReason) {
    // NoDriver is left out here and checked on its own below with an exact English text.
    const FtdiFailure failures[] = {
        FtdiFailure::NoDevice,       FtdiFailure::Busy, FtdiFailure::PermissionDenied,
        FtdiFailure::NoMpsse,        FtdiFailure::Lost, FtdiFailure::TckTooFast,
        FtdiFailure::NotSynchronised};
    std::set<std::string> seen;
    // Seven failures in two languages give fourteen texts, all of which must differ.
    for (const bool english : {false, true}) {
        for (const FtdiFailure failure : failures) {
            const std::string text = FtdiFailureText(failure, "digilent_hs2", "why", english);
            SCOPED_TRACE(text);
            // No percent sign remains, so every placeholder was filled.
            EXPECT_EQ(text.find("%"), std::string::npos);
            EXPECT_NE(text.find("FTDI"), std::string::npos);
            EXPECT_NE(text.find("digilent_hs2"), std::string::npos);
            // English keeps the reason in parentheses on the same line; Japanese puts it on a new
            // line, and the next check makes the newline the Japanese texts' alone.
            EXPECT_TRUE(text.ends_with(english ? " (why)" : "\n(why)"));
            EXPECT_EQ(text.find('\n') == std::string::npos, english);
            EXPECT_TRUE(seen.insert(text).second);
        }
    }
    // With the language argument left at its default, the too-fast text must still name 16.7 MHz.
    EXPECT_NE(FtdiFailureText(FtdiFailure::TckTooFast, "c", "w").find("16.7 MHz"),
              std::string::npos);
    // The English permission text points to udev rules.
    EXPECT_NE(FtdiFailureText(FtdiFailure::PermissionDenied, "c", "w", true).find("udev"),
              std::string::npos);
    EXPECT_EQ(FtdiFailureText(FtdiFailure::NoDriver, "c", "w", true),
              "no FTDI driver: install FTDI's D2XX driver (w)");
}

TEST(TextsTest, EveryCableFailureNamesTheServerAndTheReason) {
    const XvcFailure failures[] = {XvcFailure::Unreachable, XvcFailure::Timeout,
                                   XvcFailure::Stalled,     XvcFailure::Closed,
                                   XvcFailure::Malformed,   XvcFailure::VectorTooSmall,
                                   XvcFailure::TckTooFast,  XvcFailure::Interrupted};
    std::set<std::string> seen;
    // Eight failures, each naming the server's address followed by a space and ending with the
    // reason on its own line, all distinct.
    for (const XvcFailure failure : failures) {
        const std::string text = XvcFailureText(failure, "host:2542", "why");
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find("%"), std::string::npos);
        EXPECT_NE(text.find("XVCサーバ host:2542 "), std::string::npos);
        EXPECT_TRUE(text.ends_with("\n(why)"));
        EXPECT_TRUE(seen.insert(text).second);
    }
}

}  // namespace

namespace {

// Every way a configuration can end, and every file problem, has a text of its own; only
// a failed cable is left to the cable's texts.
TEST(TextsTest, EveryConfigurationEndAndFileProblemHasItsText) {
    // A set counts distinct texts, so two ends sharing one text would lower the total checked
    // below.
    std::set<Text> seen;
    // Walks every ConfigResult from 0 to Cancelled, so Cancelled is taken to be the last value and
    // the values to have no gaps.
    for (int r = 0; r <= static_cast<int>(ConfigResult::Cancelled); ++r) {
        for (const ConfigTarget target : {ConfigTarget::Fpga, ConfigTarget::Flash}) {
            const auto result = static_cast<ConfigResult>(r);
            // The other ConfigOutcome members stay at their defaults.
            const std::optional<Text> text = TextFor(ConfigOutcome{result}, target);
            // CableFailed alone has no text of its own, for either target.
            EXPECT_EQ(text.has_value(), result != ConfigResult::CableFailed) << r;
            if (text) seen.insert(*text);
        }
    }
    // A cancel says what it left: four texts.
    for (const CancelState cancel : {CancelState::FpgaBlank, CancelState::FpgaFromFlash,
                                     CancelState::FlashIncomplete, CancelState::FlashUnverified})
        seen.insert(
            *TextFor(ConfigOutcome{ConfigResult::Cancelled, -1, cancel}, ConfigTarget::Fpga));
    // Starts at 1, so BitFileProblem value 0 gets no text here; NoSyncWord is taken to be the last
    // problem.
    for (int p = 1; p <= static_cast<int>(BitFileProblem::NoSyncWord); ++p)
        seen.insert(TextFor(static_cast<BitFileProblem>(p)));
    // Done and the start-up clock say different things per target; the file's wrong part
    // is one text for the file and the board: 20 ends, 7 more file problems.
    EXPECT_EQ(seen.size(), 20u + 7u);
    // WrongPart takes the file name and the file's part; the board's part is written into the text
    // itself.
    EXPECT_EQ(Fill(English(TextFor(BitFileProblem::WrongPart)), "x.bit", "3s400ft256"),
              "the .bit file x.bit is for 3s400ft256, not for the board's XC3S200");
}

}  // namespace
