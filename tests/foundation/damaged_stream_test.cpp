// Damaged and hostile streams: truncated records, impossible lengths and counts, wrong
// classes, references to records of another kind, counted pointers that would get two owners
// and runaway nesting. Each must fail cleanly: a Failure under the usual mask, a failed state
// without it, nothing leaked and nothing deleted twice.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/log.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/foundation/stream_test_support.h"

namespace {

using foundation_test::LogCapture;
using namespace stream_test;
using tovek::io::Failure;

// Stream spelling of the class that several cases use to put a record of the wrong type where a
// Note is expected.
const std::string mark_name = "struct tovek::test::Mark";

// Object record of a new Note (tag, factory record, length, body) in the current dialect.
std::string note_record(std::int32_t tag, bool new_class, std::int32_t value, const std::string& text) {
    // The body is built first because its length goes before it. A new class is spelled out by
    // name. Otherwise the record holds factory id 1, which is right only when Note was the first
    // factory named in the stream.
    const std::string body = note_body(value, text);
    Bytes bytes;
    bytes.i32(tag);
    if (new_class) {
        bytes.new_factory(note_name);
    } else {
        bytes.i32(1);
    }
    return bytes.body(body);
}

// Count block record (tag, factory record "long", size, word).
std::string block_record(std::int32_t tag, std::int32_t factory_id, std::int32_t size = 4) {
    // A factory_id of 0 spells out "long" by name, any other value refers to a factory already
    // named. After one Note record "long" becomes factory 2, hence block_record(4, 2) for a second
    // block. A negative size is written as given but followed by no bytes, since the fill is held
    // at zero.
    Bytes bytes;
    bytes.i32(tag);
    if (factory_id == 0) {
        bytes.new_factory("long");
    } else {
        bytes.i32(factory_id);
    }
    return bytes.i32(size).raw(std::string(static_cast<std::size_t>(std::max(size, 0)), '\0'));
}

// A chain of nodes nested through their next pointers, as the writer lays it out: the outer
// node's record names the class and holds the inner ones; the innermost count block, written
// first, names "long". Built by hand, since the writer refuses chains deeper than readers take.
std::string deep_chain(int depth) {
    // For a depth of 3 the object tags are 2, 3 and 4 from the outside in, and the block tags are
    // 5, 6 and 7 from the inside out, because a node's count block follows its whole body. The
    // depth must be at least 2: only the loop names "long", and the outermost block refers to it
    // as factory 2.
    const std::string node_name = Node::stream_name;
    const auto object_tag = [](int k) { return 2 + k; };
    const auto block_tag = [depth](int k) { return 2 + depth + (depth - 1 - k); };
    // Body of the innermost node: its value, then two empty pointers, each given as a zero object
    // tag and a zero block tag.
    std::string body = Bytes().i32(depth - 1).i32(0).i32(0).i32(0).i32(0);
    // Each round wraps the body of node k in its object record and count block, then makes that
    // the first pointer in the body of node k - 1. After the last round, body belongs to node 0,
    // whose record is added with the header below.
    for (int k = depth - 1; k > 0; --k) {
        Bytes record;
        record.i32(object_tag(k)).i32(1).body(body);
        record.i32(block_tag(k));
        // The innermost block is the first one complete in reading order, so it must carry the
        // name "long". The blocks further out come later and can use id 2.
        if (k == depth - 1) {
            record.new_factory("long");
        } else {
            record.i32(2);
        }
        record.i32(4).i32(0);
        // The value of node k - 1, its filled next pointer, then its second pointer left empty.
        body = Bytes().i32(k - 1).raw(record).i32(0).i32(0);
    }
    return Bytes().header().i32(object_tag(0)).new_factory(node_name).body(body).i32(block_tag(0)).i32(2).i32(4).i32(0);
}

using Action = std::function<void(IStream&)>;

// The unique_ptr takes over whatever read_object returns, so an object that is read whole is
// deleted at once and does not upset the leak count.
const Action read_object = [](IStream& in) { std::unique_ptr<Object>(in.read_object()); };
const Action read_note_ptr = [](IStream& in) {
    Ptr<Note> p;
    in >> p;
};
const Action read_two_note_ptrs = [](IStream& in) {
    Ptr<Note> a;
    Ptr<Note> b;
    in >> a >> b;
};
// Mixes the two kinds of counted pointer on one stream. Each kind keeps its own count, so if both
// took the same object it would be deleted twice. The next action tries the opposite order.
const Action read_ptr_then_shared = [](IStream& in) {
    Ptr<Note> a;
    std::shared_ptr<Note> b;
    in >> a >> b;
};
const Action read_shared_then_ptr = [](IStream& in) {
    std::shared_ptr<Note> a;
    Ptr<Note> b;
    in >> a >> b;
};
const Action read_string = [](IStream& in) {
    std::string text;
    in >> text;
};
const Action read_wstring = [](IStream& in) {
    std::wstring text;
    in >> text;
};
const Action read_strings = [](IStream& in) {
    std::vector<std::string> items;
    in >> items;
};
const Action read_string_set = [](IStream& in) {
    std::set<std::string> items;
    in >> items;
};
// The block comes back as raw memory with no owner, so it is handed straight back to the
// allocator.
const Action read_raw_block = [](IStream& in) { tovek::Allocator::deallocate(in.read_block()); };
// After the read the chain is taken apart from the head. Moving next out first means that each
// node goes with an empty next pointer, so a long chain does not recurse through its destructors.
const Action read_node = [](IStream& in) {
    Ptr<Node> node;
    in >> node;
    while (node) node = std::move(node->next);
};

// One damaged stream, the read that must fail on it and the exact text expected. The action runs
// once per test on a fresh Reader, so it must keep no state between calls.
struct DamagedCase {
    const char* name;
    std::string bytes;
    Action action;
    const char* message;  // what() of the Failure raised under the usual mask
};

// GoogleTest prints a parameter through this operator. The name identifies the case, where the
// bytes and the callable would print as noise.
std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.name; }

// The two tests below share this fixture, so each case runs once with the usual mask and once with
// mask 0.
class DamagedStreams : public NoLeaks<::testing::TestWithParam<DamagedCase>> {};

TEST_P(DamagedStreams, FailCleanlyUnderTheUsualMask) {
    const DamagedCase& c = GetParam();
    Reader reader(c.bytes);
    try {
        c.action(reader.in());
        // FAIL returns from the test, so the check of the failed state below is reached only after
        // a Failure was caught. An exception of another type is not caught here and fails the test
        // too.
        FAIL() << "no failure raised";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), c.message);
    }
    // Raising is not enough: the stream must also stay marked as failed after the exception has
    // left it.
    EXPECT_TRUE(reader->failed());
}

TEST_P(DamagedStreams, LeaveTheStreamFailedWithoutRaisingUnderAnEmptyMask) {
    const DamagedCase& c = GetParam();
    // Mask 0 turns raising off, so the caller learns of the damage only from failed().
    Reader reader(c.bytes, 0);
    EXPECT_NO_THROW(c.action(reader.in()));
    EXPECT_TRUE(reader->failed());
    // Nothing more comes out of a failed stream.
    std::int32_t value = 12345;
    // The odd starting value shows that a read on a failed stream leaves its target untouched and
    // does not set it to zero.
    reader.in() >> value;
    EXPECT_EQ(value, 12345);
}

// Lengths and counts are reported as unsigned, so -2 appears as 4294967294 and -7 as 4294967289.
// In the hand-built records the first Note has tag 2 and its count block tag 3, so a later lone 2
// or 3 refers back to them. In body_length_longer_than_read the declared 20 covers 13 bytes of
// Note body and seven spare bytes that are really there: what fails is the mismatch with what the
// Note reads, not the end of the data.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStreams,
    ::testing::Values(
        DamagedCase{"truncated_tag", Bytes().header().raw(std::string("\x02\x00", 2)), read_object, "i/o error"},
        DamagedCase{"truncated_factory_name", Bytes().header().i32(2).i32(0).i32(23).raw("class tovek"), read_object,
                    "i/o error"},
        DamagedCase{"truncated_body", Bytes().header().raw(note_record(2, true, 1, "abc").substr(0, 40)), read_object,
                    "i/o error"},
        DamagedCase{"factory_name_length_4097", Bytes().header().i32(2).i32(0).i32(4097), read_object,
                    "Invalid factory name length (4097)."},
        DamagedCase{"factory_name_length_negative", Bytes().header().i32(2).i32(0).i32(-2), read_object,
                    "Invalid factory name length (4294967294)."},
        DamagedCase{"factory_id_beyond_table", Bytes().header().i32(2).i32(3), read_object,
                    "Invalid factory id (3) while loading object. There are 0 factories loaded at this time."},
        DamagedCase{"string_length_below_minus_one", Bytes().header().i32(-2).raw("abc"), read_string,
                    "Invalid string length (4294967294)."},
        DamagedCase{"string_length_huge", Bytes().header().i32(0x7FFFFFFF).raw("abc"), read_string,
                    "Invalid string length (2147483647)."},
        DamagedCase{"string_longer_than_the_data", Bytes().header().i32(10).raw("abc"), read_string, "i/o error"},
        DamagedCase{"wide_string_length_huge", Bytes().header().i32(0x40000000).raw("a\0b\0"), read_wstring,
                    "Invalid wide string length (1073741824)."},
        DamagedCase{"element_count_huge", Bytes().header().i32(0x7FFFFFFF).str("a"), read_strings,
                    "Invalid element count (2147483647)."},
        DamagedCase{"element_count_negative", Bytes().header().i32(-5).str("a"), read_strings,
                    "Invalid element count (4294967291)."},
        DamagedCase{"element_count_after_marker_huge", Bytes().header().i32(-2).i32(1 << 30), read_strings,
                    "Invalid element count (1073741824)."},
        DamagedCase{"set_count_huge", Bytes().header().i32(1 << 20).str("a"), read_string_set,
                    "Invalid element count (1048576)."},
        DamagedCase{"unknown_class_negative_length",
                    Bytes().header().i32(2).new_factory("class Missing").i32(-7).raw("abcd"), read_object,
                    "Invalid object data length (4294967289)."},
        DamagedCase{"unknown_class_length_past_the_end",
                    Bytes().header().i32(2).new_factory("class Missing").i32(1000).raw("abcd"), read_object,
                    "Seek failed while skipping data."},
        DamagedCase{"unknown_class_unfilled_length", Bytes().header().i32(2).new_factory("class Missing").i32(-1),
                    read_object, "Data length is not available for skipping."},
        DamagedCase{"body_length_longer_than_read",
                    Bytes().header().i32(2).new_factory(note_name).i32(20).raw(note_body(1, "a")).raw("1234567"),
                    read_object, "i/o error"},
        DamagedCase{"ptr_to_an_object_of_another_class",
                    Bytes()
                        .header()
                        .i32(2)
                        .new_factory(mark_name)
                        .i32(8)
                        .i32(1)
                        .i32(2)
                        .raw(block_record(3, 0)),
                    read_note_ptr, "Object: struct tovek::test::Mark - not of the expected type."},
        DamagedCase{"object_tag_that_names_a_count_block",
                    Bytes().header().raw(note_record(2, true, 1, "a")).raw(block_record(3, 0)).i32(3),
                    [](IStream& in) {
                        // Takes in the Note with tag 2 and its count block with tag 3. The lone 3
                        // left in the stream is then read as an object tag, although it names a
                        // block.
                        read_note_ptr(in);
                        read_object(in);
                    },
                    "Invalid reference (tag 3) to a record of another kind."},
        DamagedCase{"count_block_tag_that_names_an_object",
                    Bytes().header().raw(note_record(2, true, 1, "a")).i32(2), read_note_ptr,
                    "Invalid reference (tag 2) to a record of another kind."},
        DamagedCase{"count_block_of_eight_bytes", Bytes().header().raw(note_record(2, true, 1, "a")).raw(block_record(3, 0, 8)),
                    read_note_ptr, "Invalid block size (8)."},
        DamagedCase{"count_block_without_object", Bytes().header().i32(0).raw(block_record(3, 0)), read_note_ptr,
                    "A count block without its object."},
        DamagedCase{"object_without_count_block", Bytes().header().raw(note_record(2, true, 1, "a")).i32(0),
                    read_note_ptr, "An object without its count block."},
        DamagedCase{"count_block_of_another_object",
                    Bytes()
                        .header()
                        .raw(note_record(2, true, 1, "a"))
                        .raw(block_record(3, 0))
                        .raw(note_record(4, false, 2, "b"))
                        .i32(3),
                    read_two_note_ptrs, "A count block of another object."},
        DamagedCase{"two_ptr_groups_of_one_object",
                    Bytes().header().raw(note_record(2, true, 1, "a")).raw(block_record(3, 0)).i32(2).raw(block_record(4, 2)),
                    read_two_note_ptrs, "An object has two separate owners in one stream."},
        DamagedCase{"ptr_then_shared_pointer_of_one_object",
                    Bytes().header().raw(note_record(2, true, 1, "a")).raw(block_record(3, 0)).i32(2).raw(block_record(4, 2)),
                    read_ptr_then_shared, "An object has two separate owners in one stream."},
        DamagedCase{"shared_pointer_then_ptr_of_one_object",
                    Bytes().header().raw(note_record(2, true, 1, "a")).raw(block_record(3, 0)).i32(2).i32(3),
                    read_shared_then_ptr, "An object has two separate owners in one stream."},
        DamagedCase{"raw_block_reference_to_a_count_word",
                    Bytes().header().raw(note_record(2, true, 1, "a")).raw(block_record(3, 0)).i32(3),
                    [](IStream& in) {
                        // The first read uses up the Note and its count block, so the raw read
                        // meets the lone 3. Handing out that block would let the caller free a
                        // count word that a pointer still uses.
                        read_note_ptr(in);
                        read_raw_block(in);
                    },
                    "Invalid reference (tag 3) to a record of another kind."},
        DamagedCase{"raw_block_size_huge", Bytes().header().i32(2).new_factory("long").i32(0x7FFFFFFF).raw("abcd"),
                    read_raw_block, "Invalid block size (2147483647)."},
        DamagedCase{"objects_nested_too_deeply", deep_chain(tovek::io::max_object_depth + 10), read_node,
                    "Objects nested too deeply."}),
    [](const auto& info) { return std::string(info.param.name); });

// The writer holds to the depth the reader follows, so a save never gives a stream that cannot
// be loaded again: the deepest chain a reader takes is written, one more level fails the writer.
TEST(NestingDepth, TheWriterRefusesWhatTheReaderWouldRefuse) {
    // Builds a chain of exactly depth nodes with the values 0 to depth - 1, the same values
    // deep_chain writes. Appending at the tail keeps node 0 as the head.
    const auto chain = [](int depth) {
        Ptr<Node> head(new Node(0));
        Node* tail = head.pointer();
        for (int i = 1; i < depth; ++i) {
            tail->next.reset(new Node(i));
            tail = tail->next.pointer();
        }
        return head;
    };
    // Frees the nodes one at a time from the head, so that chains at the limit do not depend on
    // deep destructor recursion.
    const auto unlink = [](Ptr<Node>& head) {
        while (head) head = std::move(head->next);
    };
    {
        Ptr<Node> deepest = chain(tovek::io::max_object_depth);
        const std::string bytes = write_stream([&](OStream& out) { out << deepest; });
        // This ties deep_chain to the real writer. Without it, the nesting case in the table could
        // fail for a mistake in the hand-built layout and not for its depth.
        EXPECT_EQ(bytes, deep_chain(tovek::io::max_object_depth));  // the hand-built chain is the writer's
        unlink(deepest);
        Ptr<Node> back;
        read_stream(bytes, back);
        // Counting the nodes shows that the whole chain came back, where a successful read alone
        // could hide a shortened one.
        int length = 0;
        for (const Node* node = back.pointer(); node; node = node->next.pointer()) ++length;
        EXPECT_EQ(length, tovek::io::max_object_depth);
        unlink(back);
    }
    {
        // One node more than the limit, so this and the block above pin the limit from both sides.
        Ptr<Node> too_deep = chain(tovek::io::max_object_depth + 1);
        std::stringbuf buffer;
        {
            // The stream is made by hand here because its state is checked after the exception.
            // Its scope ends before the nodes are taken apart.
            OStream out(&buffer);
            out.write_header();
            try {
                out << too_deep;
                ADD_FAILURE() << "no failure raised";
            } catch (const Failure& failure) {
                EXPECT_STREQ(failure.what(), "Objects nested too deeply.");
            }
            EXPECT_TRUE(out.failed());
        }
        // The refused write must leave the chain usable, and it still has to be freed step by
        // step.
        unlink(too_deep);
    }
}

TEST(DamagedStreamMessages, AreLoggedOnTheStreamChannel) {
    LogCapture capture;
    // With mask 0 no exception carries the message, so the log is the only place where the reason
    // for the failure can be found.
    Reader reader(Bytes().header().i32(0x7FFFFFFF).raw("abc"), 0);
    read_string(reader.in());
    EXPECT_NE(capture.text().find("[tovek.io] error: Invalid string length (2147483647).\n"), std::string::npos)
        << capture.text();
}

TEST(DamagedStreamMessages, AWrongClassThroughAPtrDestroysTheNewObjectAndLaterReferencesReadAsNone) {
    // Counted before the read, so that objects alive for other reasons do not matter.
    const int before = live_objects();
    const std::string bytes = Bytes()
                                  .header()
                                  .i32(2)
                                  .new_factory(note_name)
                                  .i32(13)
                                  .raw(note_body(1, "a"))
                                  .raw(block_record(3, 0))
                                  .i32(2);
    // The stream holds a sound Note record and count block, and only the type asked for is wrong.
    // The Note is made before the mismatch shows, so the reader must destroy it itself: mark never
    // owns it, and the live count must return to its earlier value.
    Reader reader(bytes, 0);
    Ptr<Mark> mark;
    reader.in() >> mark;
    EXPECT_FALSE(mark);
    EXPECT_EQ(live_objects(), before);
    EXPECT_TRUE(reader->failed());
}

// A registry that answers a reference as if a body followed it.
class ReferenceWithBodyRegistry : public tovek::io::Registry2 {
public:
    // The base class does the real lookup. The result is then forced to true whenever the record
    // already has an address, which is the case for a reference to something read before. A first
    // reading keeps the base class's answer.
    bool read_object_tag(IStream& in, tovek::io::ObjectRecord& record, std::int32_t& tag, const void* kind) override {
        const bool body = Registry2::read_object_tag(in, record, tag, kind);
        return body || record.address != nullptr;
    }
};

// Such an answer raises the library's exception "NOT IMPLEMENTED": no stream failure, nothing
// made for the record, and the stream's state left as it was.
TEST(DamagedStreamMessages, AReferenceThatComesWithABodyRaisesNotImplemented) {
    // In both streams the tag of the first record is repeated at the end, 2 for the object and 5
    // for the block. The second read therefore meets a known record, which the registry above
    // wrongly reports as having a body.
    const struct {
        const char* name;
        std::string bytes;
        Action read_twice;
    } cases[] = {
        {"an object", Bytes().header().raw(note_record(2, true, 1, "a")).i32(2),
         [](IStream& in) {
             // The first result is held by an owner, so it is freed when the second read throws
             // and the live count comes out even.
             std::unique_ptr<Object> first(in.read_object());
             std::unique_ptr<Object> second(in.read_object());
         }},
        {"a block", Bytes().header().i32(5).new_factory("class Missing").i32(4).raw("abcd").i32(5),
         [](IStream& in) {
             // A raw block must go back through the allocator, so the owner carries that function
             // as its deleter.
             const std::unique_ptr<void, void (*)(void*)> first(in.read_block(), tovek::Allocator::deallocate);
             const std::unique_ptr<void, void (*)(void*)> second(in.read_block(), tovek::Allocator::deallocate);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = live_objects();
        {
            // Declared before the reader, which is given a pointer to it, so that it outlives the
            // reader.
            ReferenceWithBodyRegistry registry;
            Reader reader(c.bytes);
            reader->set_registry(&registry);
            try {
                c.read_twice(reader.in());
                ADD_FAILURE() << "nothing raised";
            } catch (const Failure& failure) {
                // Failure is caught ahead of the general exception so that a stream failure cannot
                // pass for the expected one.
                ADD_FAILURE() << "a stream failure: " << failure.what();
            } catch (const tovek::Exception& e) {
                EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
            }
            // The reader uses the usual mask here, so a zero state also shows that the exception
            // did not come from a state bit being set.
            EXPECT_EQ(reader->state(), 0) << "no state set";
            reader.close();
        }
        // Checked after the inner block, when the reader and the registry are both gone.
        EXPECT_EQ(live_objects(), before);
    }
}

}  // namespace
