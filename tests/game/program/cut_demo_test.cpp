// A demo recorded by the program and then cut short plays to the end of its data and ends
// there with the message and exit code of any other invalid demo, wherever it was cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "framework/app/demo/DemoFile.h"
#include "framework/app/demo/DemoRecords.h"
#include "framework/base/Buffer.h"
#include "program_launch.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

program_test::Launch demo_launch(const test_support::TempFolder& temp, const std::string& name) {
    program_test::Launch launch;
    launch.folder = std::filesystem::path(HARVORA_PROGRAM).parent_path().string();
    launch.home = temp.file(name);
    launch.output = temp.file(name + ".txt");
    return launch;
}

// The byte lengths at which the file ends just after one of its records, for the records
// before the close that ends the recording.
std::vector<std::size_t> cuts_after_records(const std::string& file) {
    Lumo::DemoFileContents contents;
    if (Lumo::DecodeDemoFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "1.027", contents) !=
        Lumo::DemoFileStatus::Ok)
        return {};
    const std::size_t records_start = file.size() - contents.records.size();
    Lumo::Buffer log;
    log.SetData(contents.records.data(), contents.records.size());
    std::vector<std::size_t> cuts;
    int delta = 0;
    Lumo::DemoRecord record;
    while (Lumo::ReadDemoRecord(log, delta, record) == Lumo::DemoReadResult::Record) {
        if (!record.mouse && record.kind == Lumo::demo_kind::kClose) break;
        cuts.push_back(records_start + (static_cast<std::size_t>(log.GetReadBitPosition()) + 7) / 8);
    }
    return cuts;
}

TEST(CutDemo, ACutDemoEndsAtTheEndOfItsDataAsAnInvalidDemo) {
    test_support::TempFolder temp("cut-demo");
    const std::string demo = temp.file("run.dmo");
    {
        program_test::Launch launch = demo_launch(temp, "record");
        launch.arguments = {"-record", "-demofile=" + demo};
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
        std::this_thread::sleep_for(400ms);
        program.signal(SIGTERM);
        ASSERT_TRUE(program_test::exited_with(program.end_within(program_test::program_end_limit), 0)) << program_test::whole_file(launch.output);
    }
    const std::string whole = program_test::whole_file(demo);
    const std::vector<std::size_t> after_records = cuts_after_records(whole);
    ASSERT_GE(after_records.size(), 3u) << "the recording holds too few records to cut";

    // After the first record, in the middle of the log, just before the close; inside the
    // header and inside a record (refused at once).
    std::vector<std::size_t> cuts = {after_records.front(), after_records[after_records.size() / 2],
                                     after_records.back(), 10, after_records.back() - 1};
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (const std::size_t length : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
        const std::string name = "cut" + std::to_string(length);
        const std::string cut_file = temp.write(name + ".dmo", whole.substr(0, length));
        program_test::Launch launch = demo_launch(temp, name);
        launch.arguments = {"-play", "-demofile=" + cut_file};
        program_test::Running program = program_test::start_program(launch);
        const auto status = program.end_within(program_test::program_end_limit);
        const std::string output = program_test::whole_file(launch.output);
        EXPECT_TRUE(program_test::exited_with(status, 1)) << program_test::exit_text(status) << "\n" << output;
        EXPECT_NE(output.find("Invalid demo file."), std::string::npos) << output;
    }

    // The whole demo still plays to its close.
    program_test::Launch launch = demo_launch(temp, "whole");
    launch.arguments = {"-play", "-demofile=" + demo};
    program_test::Running program = program_test::start_program(launch);
    const auto status = program.end_within(program_test::program_end_limit);
    EXPECT_TRUE(program_test::exited_with(status, 0)) << program_test::exit_text(status) << "\n"
                                                      << program_test::whole_file(launch.output);
}

}  // namespace
