// Counted pointers and their stream records: Ptr counts, the Ptr record, shared pointers
// through the stream's registry, sharing and cycles kept through a save and a load, and the
// rule that one object never gets two owners.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ptr.h"
#include "foundation/shared_objects.h"
#include "tests/foundation/stream_test_support.h"

namespace {

using namespace stream_test;
using tovek::io::Failure;

// Checks that counted pointers and shared pointers written to a stream come back with the same
// sharing, and that their byte records keep one fixed layout. The tests write objects to a string,
// compare it with bytes built by hand or read it back, and then look at pointer identity and
// counts. A pointer record is an object record followed by a count block record; a repeat of
// either is just its tag, and that is how sharing and cycles survive. The stream also remembers
// who owns an object, so the order of plain and counted writes matters: counted first works, plain
// first fails.
class SharedObjectsTest : public NoLeaks<> {};

// ---- Ptr itself ----

TEST_F(SharedObjectsTest, PtrCountsUsesAndReferencesAndDeletesAtTheLastUse) {
    Ptr<Note> a(new Note(1, "a"));
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(a.ref_count(), 1);
    {
        // A copy and a conversion to the base class both join the existing count block, so the
        // count goes from 1 to 3 and falls back to 1 when the scope ends.
        Ptr<Note> b = a;
        Ptr<Object> upcast = b;
        EXPECT_EQ(a.use_count(), 3);
        EXPECT_EQ(upcast.refs(), a.refs());
        EXPECT_EQ(upcast.pointer(), static_cast<Object*>(a.pointer()));
    }
    EXPECT_EQ(a.use_count(), 1);

    Note* raw = a.pointer();
    // Treating this as a new pointer would release the last use and delete the object that is
    // about to be held.
    a.reset(raw);  // already held: nothing happens
    EXPECT_EQ(a.pointer(), raw);
    EXPECT_EQ(a.use_count(), 1);

    Ptr<Note> other(new Note(2, "b"));
    // Passing the block along with the raw pointer makes this a second user of the same count; the
    // raw pointer alone would start a separate count and end in a double delete.
    other.assign(raw, a.refs());
    EXPECT_EQ(a.use_count(), 2);
    other.assign(raw, nullptr);  // holds it already: the block stays
    EXPECT_EQ(other.refs(), a.refs());

    const int live = live_objects();
    // One use is left in the other pointer, so the number of live objects must not move until that
    // one is reset too.
    a.reset();
    EXPECT_EQ(live_objects(), live);
    other.reset();
    EXPECT_EQ(live_objects(), live - 1);
}

TEST_F(SharedObjectsTest, GivingUpTheReferenceLeavesTheObjectToItsOtherOwner) {
    auto owner = std::make_unique<Note>(1, "kept");
    Ptr<Note> p(owner.get());
    // Both the unique_ptr and the Ptr would delete the note; giving up the reference empties the
    // Ptr without a delete, so one owner remains.
    p.give_up_reference();
    EXPECT_FALSE(p);
    EXPECT_EQ(owner->text, "kept");  // not deleted
}

// ---- Ptr records ----

TEST_F(SharedObjectsTest, APtrIsTheObjectRecordThenTheZeroCountWordAndAgainOnlyTheirTags) {
    Ptr<Note> p(new Note(7, "p"));
    Ptr<Note> copy = p;
    const std::string bytes = write_stream([&](OStream& out) { out << p << copy; });
    const std::string body = note_body(7, "p");
    // Tag 2 introduces the note with its class name and body, tag 3 introduces the count block as
    // a "long" of 4 bytes holding 0. The copy adds only the two tags 2 and 3.
    const std::string expected = Bytes()
                                     .header()
                                     .i32(2)
                                     .new_factory(note_name)
                                     .body(body)
                                     .i32(3)
                                     .new_factory("long")
                                     .i32(4)
                                     .i32(0)
                                     .i32(2)
                                     .i32(3);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(p.use_count(), 2);  // restored after the zero was written
}

TEST_F(SharedObjectsTest, ThreePtrsToOneObjectReadBackAsThreePtrsToOneNewObject) {
    Ptr<Note> p(new Note(3, "three"));
    std::vector<Ptr<Note>> ptrs(3, p);
    const std::string bytes = write_stream([&](OStream& out) { out << ptrs; });
    std::vector<Ptr<Note>> back;
    read_stream(bytes, back);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_NE(back[0].pointer(), p.pointer());
    EXPECT_EQ(back[1].pointer(), back[0].pointer());
    EXPECT_EQ(back[2].pointer(), back[0].pointer());
    // Exactly the three pointers in the vector: a higher count would mean the reader still held
    // the object after it was done.
    EXPECT_EQ(back[0].use_count(), 3);
    EXPECT_EQ(back[0].ref_count(), 3);
    EXPECT_EQ(back[0]->text, "three");
}

TEST_F(SharedObjectsTest, AnEmptyPtrIsTwoNullTagsAndReadsBackEmpty) {
    const std::string bytes = write_stream([](OStream& out) { out << Ptr<Note>(); });
    EXPECT_EQ(bytes, Bytes().header().i32(0).i32(0).str());
    Ptr<Note> target(new Note(1, "replaced"));
    Reader reader(bytes);
    // The target holds a note beforehand, so this shows that a null record empties a pointer
    // instead of leaving it alone.
    reader.in() >> target;
    EXPECT_FALSE(target);
    EXPECT_TRUE(reader->good());
}

TEST_F(SharedObjectsTest, AStoredCountWordOtherThanZeroDoesNotUnbalanceTheCounts) {
    const std::string body = note_body(1, "w");
    // The same layout as a written Ptr, but with -7 where the writer puts 0. The counts must come
    // from the pointers that exist after the read, here one, and not from the file.
    const std::string bytes = Bytes()
                                  .header()
                                  .i32(2)
                                  .new_factory(note_name)
                                  .body(body)
                                  .i32(3)
                                  .new_factory("long")
                                  .i32(4)
                                  .i32(-7);
    Ptr<Note> p;
    read_stream(bytes, p);
    EXPECT_EQ(p.use_count(), 1);
    EXPECT_EQ(p.ref_count(), 1);
}

// An object of a class the reader has no factory for costs only the warning and the
// incomplete bit, also when a Ptr or shared pointer holds it: the pointers to it read as
// empty, their count block is passed over, and reading goes on when the mask lets it.
TEST_F(SharedObjectsTest, PointersToASkippedObjectReadAsEmptyAndReadingGoesOn) {
    Ptr<Stranger> stranger(new Stranger);
    const auto shared_stranger = std::make_shared<Stranger>();
    const std::string bytes = write_stream([&](OStream& out) {
        out << stranger << Ptr<Note>(new Note(3, "kept")) << stranger << shared_stranger << shared_stranger;
    });
    // The mask leaves out the incomplete bit, so skipping the unknown class only sets state and
    // the later records can still be read.
    Reader reader(bytes, tovek::io::state_bad | tovek::io::state_failed);
    // Filled in advance, like the shared pointer below, so the test can tell a pointer that was
    // emptied from one that was never touched.
    Ptr<Object> first(new Note(0, "replaced"));
    Ptr<Note> note;
    Ptr<Object> again;
    std::shared_ptr<Object> shared(std::make_shared<Note>(0, "replaced"));
    std::shared_ptr<Object> shared_again;
    // The second reads of the stranger find only tags, which must lead to the skipped object and
    // its passed-over block and give empty pointers as well.
    reader.in() >> first >> note >> again >> shared >> shared_again;
    EXPECT_FALSE(first);
    EXPECT_FALSE(again);
    EXPECT_FALSE(shared);
    EXPECT_FALSE(shared_again);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "kept");
    EXPECT_EQ(reader->state(), tovek::io::state_incomplete);

    // Under the usual mask the skip raises, after the stream has moved past the object.
    Reader strict(bytes);
    Ptr<Object> skipped;
    EXPECT_THROW(strict.in() >> skipped, Failure);
    EXPECT_FALSE(skipped);
}

// The body length of an object covers the records nested in it; tags are numbered in the order
// records are first written, the outer object before what it holds.
TEST_F(SharedObjectsTest, ANestedPtrRecordLiesInsideTheBodyLengthOfItsHolder) {
    Ptr<Node> outer(new Node(1));
    outer->next.reset(new Node(2));
    const std::string bytes = write_stream([&](OStream& out) { out << outer; });
    const std::string node_name = Node::stream_name;
    // Five words: the id 2, two null tags for the empty next pointer, and a zero count for each of
    // the two child lists.
    const std::string inner_body = Bytes().i32(2).i32(0).i32(0).i32(0).i32(0);
    // After the outer id 1 comes the inner node as tag 3. Its class was already named by the outer
    // record, so a 1 refers back to that first class instead of a name. The inner count block then
    // takes tag 4 and names "long", the second class.
    const std::string outer_body = Bytes()
                                       .i32(1)
                                       .i32(3)
                                       .i32(1)
                                       .body(inner_body)
                                       .i32(4)
                                       .new_factory("long")
                                       .i32(4)
                                       .i32(0)
                                       .i32(0)
                                       .i32(0);
    // The outer count block is written only after the outer body is complete, so it gets tag 5,
    // after the inner node's tags 3 and 4. Its class is the reference 2 to "long", then come the
    // length 4 and the value 0.
    const std::string expected =
        Bytes().header().i32(2).new_factory(node_name).body(outer_body).i32(5).i32(2).i32(4).i32(0);
    EXPECT_EQ(bytes, expected);

    Ptr<Node> back;
    read_stream(bytes, back);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->next);
    EXPECT_EQ(back->next->id, 2);
    EXPECT_EQ(back->next.use_count(), 1);
}

// A stream without the header carries Ptr records in the legacy dialect and without lengths.
TEST_F(SharedObjectsTest, PtrRecordsOfALegacyStreamReadBackShared) {
    // Tags 7 and 9 are each followed directly by a class name, and the note's body has no length
    // before it. The second pointer repeats 7 and 9, the third is two null tags.
    const std::string bytes = Bytes()
                                  .i32(7)
                                  .str(note_name)
                                  .raw(note_body(4, "old"))
                                  .i32(9)
                                  .str("long")
                                  .i32(4)
                                  .i32(0)
                                  .i32(7)
                                  .i32(9)
                                  .i32(0)
                                  .i32(0);
    Ptr<Note> a;
    Ptr<Note> b;
    Ptr<Note> none(new Note(1, "replaced"));
    {
        Reader reader(bytes);
        EXPECT_EQ(reader->header_size(), 0);
        reader.in() >> a >> b >> none;
        EXPECT_TRUE(reader->good());
        // Nothing may be left over: a wrong guess about the dialect would stop at the wrong place
        // even if the first note looked right.
        EXPECT_EQ(reader->bytes_left(), 0);
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "old");
    EXPECT_EQ(b.pointer(), a.pointer());
    EXPECT_EQ(a.use_count(), 2);
    EXPECT_EQ(a.ref_count(), 2);
    EXPECT_FALSE(none);
}

// ---- shared pointers ----

TEST_F(SharedObjectsTest, SharedPointersToOneObjectShareOneRecordAndOneCountAfterReading) {
    auto item = std::make_shared<Note>(5, "shared");
    std::vector<std::shared_ptr<Note>> pointers{item, item, nullptr};
    const std::string bytes = write_stream([&](OStream& out) { out << pointers; });
    const std::string body = note_body(5, "shared");
    // The vector count 3 comes first, then the same records a Ptr would give: object and block in
    // full, their two tags for the repeat, and two nulls for the empty pointer.
    const std::string expected = Bytes()
                                     .header()
                                     .i32(3)
                                     .i32(2)
                                     .new_factory(note_name)
                                     .body(body)
                                     .i32(3)
                                     .new_factory("long")
                                     .i32(4)
                                     .i32(0)
                                     .i32(2)
                                     .i32(3)
                                     .i32(0)
                                     .i32(0);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(item.use_count(), 3);  // the caller's two, and item itself

    std::vector<std::shared_ptr<Note>> back;
    read_stream(bytes, back);
    ASSERT_EQ(back.size(), 3u);
    ASSERT_NE(back[0], nullptr);
    EXPECT_EQ(back[0], back[1]);
    EXPECT_EQ(back[2], nullptr);
    EXPECT_EQ(back[0].use_count(), 2);  // the stream kept nothing
    EXPECT_EQ(back[0]->text, "shared");
}

TEST_F(SharedObjectsTest, ASharedMapKeepsItsSharingThroughAFile) {
    auto a = std::make_shared<Note>(1, "a");
    auto b = std::make_shared<LoudNote>(2, "b");
    std::map<std::int32_t, std::shared_ptr<Note>> by_id{{1, a}, {2, b}, {3, a}};
    const std::string bytes = write_stream([&](OStream& out) { out << by_id; });
    std::map<std::int32_t, std::shared_ptr<Note>> back;
    Reader reader(bytes);
    reader.in() >> back;
    EXPECT_TRUE(reader->good());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1], back[3]);
    EXPECT_NE(back[1], back[2]);
    // The map is typed by the base class, so this proves that the record names the object's real
    // class and the reader builds that one.
    EXPECT_NE(std::dynamic_pointer_cast<LoudNote>(back[2]), nullptr);
}

TEST_F(SharedObjectsTest, APtrCycleSurvivesASaveAndALoad) {
    Ptr<Node> a(new Node(1));
    Ptr<Node> b(new Node(2));
    a->next = b;
    b->next = a;
    // The node lists itself as a child, so its own tag appears inside its own body. A reader can
    // resolve that only if the object is known by its tag before its body has been read to the
    // end.
    b->children.push_back(b);
    const std::string bytes = write_stream([&](OStream& out) { out << a; });

    Ptr<Node> back;
    read_stream(bytes, back);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->next);
    EXPECT_EQ(back->id, 1);
    EXPECT_EQ(back->next->id, 2);
    EXPECT_EQ(back->next->next.pointer(), back.pointer());
    ASSERT_EQ(back->next->children.size(), 1u);
    EXPECT_EQ(back->next->children[0].pointer(), back->next.pointer());

    // Break the cycles so the counts can free everything.
    back->next->children.clear();
    // With the back reference gone, the first node is held by the local pointer alone, so the
    // reset after this frees it, and with it the second node.
    back->next->next.reset();
    back.reset();
    // The originals form the same cycles and need the same treatment, or leaving the scope would
    // not bring their counts to zero.
    b->children.clear();
    b->next.reset();
}

TEST_F(SharedObjectsTest, SharedChildrenOfSeveralParentsStayShared) {
    auto leaf = std::make_shared<Node>(9);
    Ptr<Node> root(new Node(1));
    root->children.emplace_back(new Node(2));
    root->children.emplace_back(new Node(3));
    // Two parents with two entries each make four pointers to one leaf, which is the count
    // expected after reading.
    for (auto& child : root->children) child->shared_children = {leaf, leaf};
    const std::string bytes = write_stream([&](OStream& out) { out << root; });

    Ptr<Node> back;
    read_stream(bytes, back);
    ASSERT_EQ(back->children.size(), 2u);
    const auto& first = back->children[0]->shared_children;
    const auto& second = back->children[1]->shared_children;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[0].use_count(), 4);
    EXPECT_EQ(first[0]->id, 9);
}

TEST_F(SharedObjectsTest, AnObjectHeldByAPtrAndASharedPointerCannotBeWritten) {
    Ptr<Note> p(new Note(1, "twice"));
    // The empty deleter keeps this pointer from deleting the note that the Ptr will delete, while
    // its count stays separate from the Ptr's.
    std::shared_ptr<Note> shared(p.pointer(), [](Note*) {});  // a second owner, which is the fault
    std::stringbuf buffer;
    OStream out(&buffer);
    out.write_header();
    // The first owner is written without trouble; the failure must come from the second one, when
    // the stream finds the object already recorded for a Ptr.
    out << p;
    try {
        out << shared;
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "An object has two separate owners in one stream.");
    }
}

TEST_F(SharedObjectsTest, AnObjectHandedOutByAPlainReadIsNotTakenOverByALaterPtr) {
    Note note(1, "plain");
    Ptr<Note> p(new Note(2, "counted"));
    const std::string bytes = write_stream([&](OStream& out) {
        out.write_object(&note);
        out << p;
    });
    // A Ptr record that refers back to the plain object: tag 2 and a new count block.
    const std::string block = Bytes().i32(9).new_factory("long").i32(4).i32(0);
    // Keeps the 21 header bytes, three 4-byte words around the tag and class name, the name, the
    // 4-byte body length and the 17 body bytes of the plain note, and drops the Ptr record. The 17
    // belongs to the text "plain", so a text of another length needs another number.
    const std::string damaged = bytes.substr(0, 21 + 4 + 4 + 4 + note_name.size() + 4 + 17) + Bytes().i32(2).raw(block).str();
    std::unique_ptr<Object> plain;
    {
        Reader reader(damaged);
        // The caller owns what a plain read returns. The pointer is declared outside the block, so
        // the note outlives the reader and can be checked afterwards.
        plain.reset(reader->read_object());
        ASSERT_NE(plain, nullptr);
        Ptr<Note> second;
        try {
            reader.in() >> second;
            FAIL() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "An object has two separate owners in one stream.");
        }
        // The refused pointer has to stay empty; if it kept the note, both it and the unique_ptr
        // would delete it.
        EXPECT_FALSE(second);
    }
    EXPECT_EQ(dynamic_cast<Note&>(*plain).text, "plain");
}

// A reader refuses a Ptr or shared pointer to an object that a plain read already handed out, so
// the writer refuses to write one: the save fails instead of giving a file that cannot be loaded.
// The other order is sound: a plain record after the counted one is a reference to it.
TEST_F(SharedObjectsTest, AnObjectWrittenPlainlyBeforeItsCountedPointerFailsTheWriter) {
    Ptr<Note> p(new Note(1, "ptr"));
    auto shared = std::make_shared<Note>(2, "shared");
    // Both writers put the plain record first and the counted pointer second, once for a Ptr and
    // once for a shared pointer.
    const std::vector<std::function<void(OStream&)>> counted = {
        [&](OStream& out) {
            out.write_object(p.pointer());
            out << p;
        },
        [&](OStream& out) {
            out.write_object(shared.get());
            out << shared;
        },
    };
    for (const auto& write : counted) {
        std::stringbuf buffer;
        // Built by hand instead of through the helper, so that the stream can still be asked for
        // its state after the exception.
        OStream out(&buffer);
        out.write_header();
        try {
            write(out);
            // Records the failure without leaving the test, so the other kind of pointer is tried
            // as well.
            ADD_FAILURE() << "no failure raised";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "An object has two separate owners in one stream.");
        }
        EXPECT_TRUE(out.failed());
    }

    const std::string bytes = write_stream([&](OStream& out) {
        out << p << shared;
        out.write_object(p.pointer());
        out.write_object(shared.get());
    });
    Ptr<Note> p_back;
    std::shared_ptr<Note> shared_back;
    Reader reader(bytes);
    reader.in() >> p_back >> shared_back;
    // The plain record is a reference to the object the Ptr already holds, so the returned address
    // is not a new object and must not be deleted here.
    EXPECT_EQ(reader->read_object(), p_back.pointer());
    EXPECT_EQ(reader->read_object(), shared_back.get());
    EXPECT_TRUE(reader->good());
}

TEST_F(SharedObjectsTest, AFailedBlockReadLeavesTheObjectWithExactlyOneOwner) {
    Ptr<Note> p(new Note(4, "cut"));
    std::string bytes = write_stream([&](OStream& out) { out << p; });
    // The record ends with the 4-byte length and the 4-byte zero of the count block, so taking 6
    // bytes off removes the zero and half of the length. The note itself is complete.
    bytes.resize(bytes.size() - 6);  // cut inside the block record
    Ptr<Note> back;
    {
        Reader reader(bytes);
        EXPECT_THROW(reader.in() >> back, Failure);
    }
    // The note was already built when the block failed, so someone has to own it: the Ptr keeps it
    // with a count of 1, even after the reader is gone.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "cut");
    EXPECT_EQ(back.use_count(), 1);
}

TEST_F(SharedObjectsTest, TheRegistryFindsWhatWasAdded) {
    tovek::io::stream::BoostRegistry registry;
    auto shared = std::make_shared<Note>(1, "r");
    Ptr<Object> ref(new Note(2, "other"));
    // A dynamic_cast to void gives the address of the complete object, so the key is the same
    // whichever base class a pointer goes through.
    const void* key = dynamic_cast<const void*>(shared.get());
    EXPECT_FALSE(registry.find_ref(key));
    EXPECT_EQ(registry.find_shared(key), nullptr);
    // Registers the shared pointer only; the empty Ptr says that no counted reference goes with
    // it.
    registry.add(shared, Ptr<Object>());
    EXPECT_EQ(registry.find_shared(key), shared);
    EXPECT_TRUE(registry.owns(shared.get()));
    EXPECT_FALSE(registry.owns(ref.pointer()));
}

}  // namespace
