// SPDX-License-Identifier: GPL-3.0-or-later
// Posted messages: from any thread into WindowProc on the main thread, in order, a burst of them
// (and what arrives while it is handled) for one event and one look at the settings file;
// dropped once the window is gone; the main window's end ends the event loop.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <QCoreApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "system/file_watch_testing.h"
#include "system/profile_file_testing.h"
#include "tests/support/file_text.h"
#include "tests/support/process_events.h"
#include "tests/support/recording_wnd.h"
#include "winapi/post_message.h"
#include "winapi/private_profile.h"
#include "winapi/win_app.h"
#include "winapi/wnd.h"

namespace {

// WM_APP begins the range left to applications, so the number does not clash with a system
// message.
constexpr UINT WM_TEST = WM_APP + 0x100;

// Destroys itself on its first message, as the main window does on Exit.
class SelfDestroyingWnd : public CWnd {
public:
    // The count belongs to the test and not to the window, since it is read after the window has
    // deleted itself.
    explicit SelfDestroyingWnd(int* calls) : m_calls(calls) { AttachWidget(new QWidget, true); }

protected:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override {
        // Counted first: DestroyWindow can lead to PostNcDestroy, which deletes this object, so no
        // member may be touched after it.
        ++*m_calls;
        DestroyWindow();
        return 0;
    }
    // Requires that the window was made with new.
    void PostNcDestroy() override { delete this; }

private:
    int* m_calls;
};

TEST(PostMessageToWindow, PostsFromOtherThreadsArriveOnTheMainThreadInOrder) {
    RecordingWnd wnd;
    const HWND hwnd = wnd.GetSafeHwnd();
    ASSERT_TRUE(hwnd);
    constexpr int kPerThread = 2000;
    std::atomic<int> failedPosts{0};
    // The source travels in lParam, so the receiver can check the order of each thread by itself.
    // Failures are counted in an atomic and checked on the main thread after the joins.
    auto poster = [&](LPARAM source) {
        for (int i = 0; i < kPerThread; ++i) {
            if (!PostMessage(hwnd, WM_TEST, static_cast<WPARAM>(i), source)) {
                ++failedPosts;
            }
        }
    };
    std::thread first(poster, 1);
    std::thread second(poster, 2);
    first.join();
    second.join();
    EXPECT_EQ(failedPosts, 0);

    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.received.size() >= 2 * kPerThread; }));
    // Gives a message delivered twice the time to show up, so that the exact count of 4000 below
    // means something.
    ProcessEventsFor(std::chrono::milliseconds(20));
    ASSERT_EQ(wnd.received.size(), 2u * kPerThread);
    // The next number expected from each source, indexed by lParam; slot 0 is unused. The two
    // threads may interleave in any way, but each one's numbers must run 0, 1, 2 without a gap.
    // The assertion on lParam keeps the index inside the array.
    WPARAM next[3] = {0, 0, 0};
    for (const ReceivedMessage& r : wnd.received) {
        EXPECT_EQ(r.message, WM_TEST);
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        ASSERT_TRUE(r.lParam == 1 || r.lParam == 2);
        EXPECT_EQ(r.wParam, next[r.lParam]++) << "from thread " << r.lParam;
    }
}

// Counts the events of the program's own types (Qt's user range) that reach any object.
class OwnEventCounter : public QObject {
public:
    // A filter on the application object sees the events of every object on the main thread before
    // they are delivered.
    OwnEventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~OwnEventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        count += e->type() >= QEvent::User && e->type() <= QEvent::MaxUser ? 1 : 0;
        // False lets the event go on to its receiver; the filter only counts.
        return false;
    }
};

TEST(PostMessageToWindow, ABurstOfPostsWakesTheMainThreadOnce) {
    RecordingWnd wnd;
    const HWND hwnd = wnd.GetSafeHwnd();
    constexpr int kBurst = 100;
    std::thread poster([hwnd] {
        for (int i = 0; i < kBurst; ++i) {
            PostMessage(hwnd, WM_TEST, static_cast<WPARAM>(i), 0);
        }
    });
    poster.join();
    // Installed after the posts but in time to count their event: a filter acts on delivery, and
    // the loop has not run yet.
    OwnEventCounter events;
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.received.size() >= kBurst; }));
    EXPECT_EQ(events.count, 1);
    for (int i = 0; i < kBurst; ++i) {
        EXPECT_EQ(wnd.received[static_cast<std::size_t>(i)].wParam, static_cast<WPARAM>(i));
    }

    // Once the queue is empty again, the next post brings an event of its own.
    ASSERT_TRUE(PostMessage(hwnd, WM_TEST, kBurst, 0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.received.size() > kBurst; }));
    EXPECT_EQ(events.count, 2);
}

// Each message posts the next to the window while it is handled, as a worker posts the next
// message of a conversation while the main thread handles the one before, up to chainLength.
class ChainingWnd : public RecordingWnd {
public:
    // The messages carry 0 up to chainLength - 1. With 3, message 0 posts 1, message 1 posts 2,
    // and message 2 posts nothing because 2 + 1 is not below 3. Setting it to 0 stops a running
    // chain at the next message.
    WPARAM chainLength = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before the next one is posted, so received already counts the message being
        // handled.
        RecordingWnd::WindowProc(message, wParam, lParam);
        if (message == WM_TEST && wParam + 1 < chainLength) {
            PostMessage(GetSafeHwnd(), WM_TEST, wParam + 1, 0);
        }
        return 0;
    }
};

TEST(PostMessageToWindow, PostsThatArriveWhileABurstIsHandledJoinIt) {
    ChainingWnd wnd;
    wnd.chainLength = 3;
    OwnEventCounter events;
    ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, 0, 0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.received.size() >= 3; }));
    // Messages 1 and 2 did not exist when the event for message 0 was posted, yet they need no
    // event of their own.
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(wnd.received[2].wParam, 2u);
}

TEST(PostMessageToWindow, AWindowThatKeepsPostingToItselfLetsTheLoopsOtherEventsThrough) {
    ChainingWnd wnd;
    // Far more messages than the limit checked below, so a burst that ran to its end before giving
    // way would be caught.
    wnd.chainLength = 100'000;
    std::size_t handledWhenOthersCame = 0;
    ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, 0, 0));
    // Queued behind the first message and standing for the loop's other events. When its turn
    // comes, it notes how far the chain has got and stops it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            handledWhenOthersCame = wnd.received.size();
            wnd.chainLength = 0;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.chainLength == 0; }, std::chrono::minutes(1)));
    // Above 0, as the first message was posted earlier; below 1000, as the burst has to give way
    // long before the chain's 100,000 messages are done.
    EXPECT_GT(handledWhenOthersCame, 0u);
    EXPECT_LT(handledWhenOthersCame, 1000u);
}

// A handler that runs an event loop of its own, as a modal dialog does.
class NestedLoopWnd : public RecordingWnd {
public:
    bool secondArrivedInside = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        RecordingWnd::WindowProc(message, wParam, lParam);
        // Only message 1 starts the inner loop. Message 2 is handled inside it and must not open
        // another. Message 1 is already recorded, so a size of 2 means that the second came while
        // this handler was still running.
        if (message == WM_TEST && wParam == 1) {
            secondArrivedInside = ProcessEventsUntil([&] { return received.size() >= 2; });
        }
        return 0;
    }
};

TEST(PostMessageToWindow, AModalLoopInAHandlerGetsTheMessagesQueuedBehindIt) {
    NestedLoopWnd wnd;
    ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, 1, 0));
    ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, 2, 0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.received.size() >= 2; }));
    EXPECT_TRUE(wnd.secondArrivedInside);
    ASSERT_EQ(wnd.received.size(), 2u);
    EXPECT_EQ(wnd.received[1].wParam, 2u);
}

// Reads the six keys of a settings file on every message, noting what they cost.
class ProfileReadingWnd : public RecordingWnd {
public:
    explicit ProfileReadingWnd(std::string path) : m_path(std::move(path)) {}
    std::vector<std::pair<UINT, std::uint64_t>> reads;  // the keys' sum, the looks they took

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The count of looks runs on through the whole process, so the cost of one message is the
        // difference between after and before.
        const std::uint64_t before = ProfileFileLooks();
        UINT sum = 0;
        for (const char* key : {"k1", "k2", "k3", "k4", "k5", "k6"}) {
            // A key that is not found adds 0, so with the values 1 to 6 a sum of 21 shows that all
            // of them were read.
            sum += GetPrivateProfileInt("A", key, 0, m_path.c_str());
        }
        // Stored before the base class records the message; the tests therefore wait for the size
        // of reads.
        reads.emplace_back(sum, ProfileFileLooks() - before);
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string m_path;
};

TEST(PostMessageToWindow, AMessageLooksAtTheSettingsFileOnceAndTheNextSeesAChange) {
    // Without a watch, a change can only be found by looking at the file, which is the cost
    // counted here.
    const ScopedFileWatchUnavailable unwatched;
    std::string folder = (std::filesystem::temp_directory_path() / "tethrin-wnd-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the string's own buffer; the length stays the
    // same, so folder is usable as it is.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/tethrin.INI";
    WriteWholeFile(path, "[A]\nk1=1\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\n");
    ProfileReadingWnd wnd(path);
    ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, 0, 0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.reads.size() >= 1; }));
    // Another process's change, of another size.
    WriteWholeFile(path, "[A]\nk1=10\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\n");
    ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, 0, 0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.reads.size() >= 2; }));
    // Removed before the checks, which need only the values kept in the window.
    std::filesystem::remove_all(folder);
    // 1 + 2 + 3 + 4 + 5 + 6 = 21 before the change and 10 + 2 + 3 + 4 + 5 + 6 = 30 after it. Each
    // time the six reads share one look, and the second message does not rely on the first one's.
    EXPECT_EQ(wnd.reads[0], std::make_pair(21u, std::uint64_t{1}));
    EXPECT_EQ(wnd.reads[1], std::make_pair(30u, std::uint64_t{1}));
}

TEST(PostMessageToWindow, ABurstOfMessagesLooksAtTheSettingsFileOnce) {
    const ScopedFileWatchUnavailable unwatched;
    std::string folder = (std::filesystem::temp_directory_path() / "tethrin-wnd-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/tethrin.INI";
    WriteWholeFile(path, "[A]\nk1=1\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\n");
    ProfileReadingWnd wnd(path);
    // All three are queued before the loop runs, so they are handled as one burst.
    for (WPARAM i = 0; i < 3; ++i) {
        ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, i, 0));
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.reads.size() >= 3; }));
    std::filesystem::remove_all(folder);
    std::uint64_t looks = 0;
    for (const auto& [sum, taken] : wnd.reads) {
        EXPECT_EQ(sum, 21u);
        looks += taken;
    }
    // One look for eighteen reads: the looks are added up over the three messages, not expected of
    // each.
    EXPECT_EQ(looks, 1u);
}

// A handler that runs a loop of its own (a modal dialog), in which another process replaces the
// settings file and, once the kernel has told of it, a message comes that reads them again.
class ModalProfileReadingWnd : public ProfileReadingWnd {
public:
    // The base class gets a copy of path and is initialised before the members, so moving path
    // into m_path afterwards is in order.
    ModalProfileReadingWnd(std::string folder, std::string path)
        : ProfileReadingWnd(path), m_folder(std::move(folder)), m_path(std::move(path)) {}
    // Set when the replacing command succeeded and a notice for the file came within 30 seconds;
    // without it, the second sum would prove nothing about notices.
    bool noticed = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Reads the old values before the inner loop starts. Message 2 comes through here as well
        // and reads the new ones, but starts no loop.
        ProfileReadingWnd::WindowProc(message, wParam, lParam);
        if (message == WM_TEST && wParam == 1) {
            // The timer fires inside the loop below, so the file changes while the handler of
            // message 1 is still on the stack.
            QTimer::singleShot(0, [this] { ChangeAndPost(); });
            ProcessEventsUntil([&] { return reads.size() >= 2; });
        }
        return 0;
    }

private:
    void ChangeAndPost() {
        // Must be taken before the change. Taken after it, the number might already include the
        // notice, and the wait would look for one that does not come.
        const std::uint64_t notices = FileNoticesTaken(m_path);
        // Written under another name and then moved over the old file in the same folder, so a
        // reader finds either the old contents or the new and no half-written file. The shell does
        // it, as the change has to come from another process.
        const std::string command =
            "printf '[A]\\nk1=10\\nk2=2\\nk3=3\\nk4=4\\nk5=5\\nk6=6\\n' > '" + m_folder +
            "/new' && mv '" + m_folder + "/new' '" + m_path + "'";
        noticed = std::system(command.c_str()) == 0 &&
                  WaitForFileNotice(m_path, notices, std::chrono::seconds(30));
        // Posted even if the change failed, so the inner loop still gets its second read and the
        // test fails on noticed instead of waiting.
        PostMessage(GetSafeHwnd(), WM_TEST, 2, 0);
    }

    std::string m_folder;
    std::string m_path;
};

TEST(PostMessageToWindow, AChangeWhileAModalLoopRunsIsSeenThereAfterItsNotice) {
    std::string folder = (std::filesystem::temp_directory_path() / "tethrin-wnd-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/tethrin.INI";
    WriteWholeFile(path, "[A]\nk1=1\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\n");
    // Sets the access and modification times an hour back, so the first file does not look freshly
    // written and its time differs clearly from that of its replacement.
    const timespec old{::time(nullptr) - 3600, 0};
    const timespec times[2] = {old, old};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ModalProfileReadingWnd wnd(folder, path);
    ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, 1, 0));
    // Kept in a variable so that the folder is removed before a failed wait ends the test.
    const bool done = ProcessEventsUntil([&] { return wnd.reads.size() >= 2; });
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(done);
    EXPECT_TRUE(wnd.noticed);
    EXPECT_EQ(wnd.reads[0].first, 21u);
    EXPECT_EQ(wnd.reads[1].first, 30u);
}

// Qt's pool would start a thread per core for a large picture, each kept or waking 30 s later to
// end itself: one thread, ended as soon as its work is done.
TEST(WindowPainting, LeavesQtsPoolOneThreadThatEndsWithItsWork) {
    // Set to other values first, so the 1 and 0 below must come from making the window and not
    // from Qt's defaults or an earlier test.
    QThreadPool::globalInstance()->setExpiryTimeout(30000);
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    RecordingWnd wnd;
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 1);
    EXPECT_EQ(QThreadPool::globalInstance()->expiryTimeout(), 0);
}

// Its upkeep would wake the event loop every 30 s while it holds anything, between two passes.
TEST(WindowPainting, KeepsNoPicturesInQtsPixmapCache) {
    RecordingWnd wnd;
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // An invalid key means the cache did not take the picture. At 16 by 16 pixels it would fit an
    // ordinary cache limit, so its size is not the reason.
    EXPECT_FALSE(QPixmapCache::insert(picture).isValid());
}

TEST(PostMessageToWindow, NothingArrivesBeforeTheEventLoopRuns) {
    RecordingWnd wnd;
    // Even a post from the main thread is queued instead of calling WindowProc directly. The
    // negative lParam shows that the sign survives the queue.
    ASSERT_TRUE(PostMessage(wnd.GetSafeHwnd(), WM_TEST, 7, -3));
    EXPECT_TRUE(wnd.received.empty());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !wnd.received.empty(); }));
    EXPECT_EQ(wnd.received[0].wParam, 7u);
    EXPECT_EQ(wnd.received[0].lParam, -3);
}

TEST(PostMessageToWindow, QueuedMessagesToADestroyedWindowAreDropped) {
    auto* wnd = new RecordingWnd;
    // Copied while the window exists, because GetSafeHwnd gives a null handle after the
    // destruction; the old handle is what a worker would still hold.
    const HWND hwnd = wnd->GetSafeHwnd();
    ASSERT_TRUE(PostMessage(hwnd, WM_TEST, 1, 0));
    ASSERT_TRUE(wnd->DestroyWindow());
    EXPECT_EQ(wnd->postNcDestroyCalls, 1);
    EXPECT_FALSE(wnd->GetSafeHwnd());
    EXPECT_EQ(wnd->GetWidget(), nullptr);
    EXPECT_FALSE(PostMessage(hwnd, WM_TEST, 2, 0));
    EXPECT_FALSE(wnd->DestroyWindow()) << "a second destroy finds no window";
    EXPECT_EQ(wnd->postNcDestroyCalls, 1);
    // The C++ object outlives its window here and can still be asked for its counts; the test owns
    // it.
    delete wnd;
    ProcessEventsFor(std::chrono::milliseconds(20));  // the queued message must go nowhere
}

TEST(PostMessageToWindow, PostsRacingTheDestructionNeverReachTheGoneWindow) {
    std::atomic<bool> stop{false};
    // Written by the main thread for each new window and read by the poster at any moment, so it
    // may name a window that is just going or already gone. The result of the post is ignored,
    // since both outcomes are right.
    std::atomic<HWND> target{HWND{}};
    std::thread poster([&] {
        while (!stop) {
            PostMessage(target.load(), WM_TEST, 0, 0);
        }
    });
    for (int round = 0; round < 50; ++round) {
        auto* wnd = new RecordingWnd;
        target = wnd->GetSafeHwnd();
        // Run once with the window alive, so posts are being delivered when it is destroyed, and
        // once after the delete, so whatever was still queued for it is taken out with the object
        // gone. A delivery to it would then touch freed memory.
        QCoreApplication::processEvents();
        wnd->DestroyWindow();
        delete wnd;
        QCoreApplication::processEvents();
    }
    stop = true;
    poster.join();
    ProcessEventsFor(std::chrono::milliseconds(20));
}

TEST(PostMessageToWindow, AWindowThatEndsItselfInAHandlerGetsNothingMore) {
    int calls = 0;
    auto* wnd = new SelfDestroyingWnd(&calls);
    const HWND hwnd = wnd->GetSafeHwnd();
    for (int i = 0; i < 3; ++i) {
        // All three are accepted, as the window still exists; the second and third are queued when
        // the first destroys it.
        ASSERT_TRUE(PostMessage(hwnd, WM_TEST, static_cast<WPARAM>(i), 0));
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls > 0; }));
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 1);
    // Only the handle is used from here on: the window has deleted itself, and wnd points to
    // nothing.
    EXPECT_FALSE(PostMessage(hwnd, WM_TEST, 0, 0));
}

TEST(PostMessageToWindow, DestroyingTheMainWindowEndsTheEventLoopWithCodeZero) {
    RecordingWnd wnd;
    AfxGetApp()->m_pMainWnd = &wnd;
    // Fires once exec is running, so the destruction has a loop to end.
    QTimer::singleShot(0, [&wnd] { wnd.DestroyWindow(); });
    QTimer bound;  // a bound, not the answer
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    // If the destruction does not end the loop, this does after five seconds, and the 99 then
    // fails the comparison with 0.
    bound.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The application must let go of the pointer, as wnd ends with this test.
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
    EXPECT_EQ(wnd.postNcDestroyCalls, 1);
}

TEST(PostMessageToWindow, DestroyingAnotherWindowLeavesTheLoopRunning) {
    RecordingWnd main;
    RecordingWnd other;
    AfxGetApp()->m_pMainWnd = &main;
    QTimer::singleShot(0, [&other] { other.DestroyWindow(); });
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // The 7 can come only from this timer, so getting it shows that the loop was still running 100
    // ms after it was started, with the other window gone.
    end.start(100);
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, &main);
    // Cleared by hand because this window was not destroyed through DestroyWindow before the local
    // object goes.
    AfxGetApp()->m_pMainWnd = nullptr;
}

TEST(WindowText, ShowHideAndTitle) {
    RecordingWnd wnd;
    wnd.SetWindowText("Tethrin status");
    EXPECT_EQ(wnd.GetWindowText(), "Tethrin status");
    EXPECT_EQ(wnd.GetWidget()->windowTitle(), QString("Tethrin status"));
    EXPECT_FALSE(wnd.IsWindowVisible());
    // The result is whether the window was visible before the call, not whether the call worked:
    // false on the first showing, true when it is hidden again.
    EXPECT_FALSE(wnd.ShowWindow(SW_SHOWNORMAL));
    EXPECT_TRUE(wnd.IsWindowVisible());
    wnd.UpdateWindow();
    EXPECT_TRUE(wnd.ShowWindow(SW_HIDE));
    EXPECT_FALSE(wnd.IsWindowVisible());
}

}  // namespace
