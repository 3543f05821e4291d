// SPDX-License-Identifier: GPL-3.0-or-later
// AfxMessageBox: titled with the application title, recorded in tests, and on a platform with
// no screen written to standard error instead of waiting for a click nobody can give.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"
#include "winapi/string_table_testing.h"

namespace {

TEST(AfxMessageBox, IsRecordedWithTheApplicationTitleTextAndStyle) {
    MessageBoxRecorder recorder;
    // The recorder answers IDOK without waiting; this call names its text by string id, the next
    // passes the text itself.
    EXPECT_EQ(AfxMessageBox(IDP_SOCKETS_INIT_FAILED, MB_OK), IDOK);
    EXPECT_EQ(AfxMessageBox(CString("Please enter a positive integer.")), IDOK);
    ASSERT_EQ(recorder.Boxes().size(), 2u);
    EXPECT_EQ(recorder.Boxes()[0].caption, "Tethrin");
    EXPECT_EQ(recorder.Boxes()[0].text, "Windows sockets initialization failed.");
    EXPECT_EQ(recorder.Boxes()[0].type, MB_OK);
    EXPECT_EQ(recorder.Boxes()[1].caption, "Tethrin");
    EXPECT_EQ(recorder.Boxes()[1].text, "Please enter a positive integer.");
}

TEST(AfxMessageBox, AStringTheTableLacksShowsAnEmptyText) {
    MessageBoxRecorder recorder;
    ScopedStringRemoval removed(IDS_NO_TIMERS);
    // A missing string does not suppress the box: it is still recorded, only with nothing in it.
    AfxMessageBox(IDS_NO_TIMERS);
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].text, "");
}

TEST(MessageBoxRecorder, TheNewestRecordsAndTheOneBeforeComesBack) {
    MessageBoxRecorder outer;
    {
        // Recorders nest by scope: the inner one takes the box without passing it on, and the end
        // of the block makes the outer one current again.
        MessageBoxRecorder inner;
        AfxMessageBox(IDS_NO_TIMERS);
        EXPECT_EQ(inner.Boxes().size(), 1u);
        EXPECT_TRUE(outer.Boxes().empty());
    }
    AfxMessageBox(IDS_NO_TIMERS);
    // Exactly one box, the one shown after the block, so the inner recorder's box was not handed
    // over either.
    ASSERT_EQ(outer.Boxes().size(), 1u);
    EXPECT_EQ(outer.Boxes()[0].text,
              "All timers are used up for the system. Please try again later.");
}

TEST(ShowMessageBox, WithNoScreenWritesTheTextToStandardError) {
    // No recorder exists here, so the call takes the real path; capturing has to start before it.
    // The line written is the caption, a colon and a space, the text and a newline.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("Tethrin", "Windows sockets initialization failed.", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tethrin: Windows sockets initialization failed.\n");
}

}  // namespace
