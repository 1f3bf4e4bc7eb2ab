// The farm's path search on its 33 x 41 grid beside Boost Graph's breadth_first_search on the
// same grid, in the same run: an open field, a maze of walls with one gap each, and a goal
// walled in (the whole reachable field is flooded before the search gives up). Each search of
// ours floods afresh (the flood a start shares with later searches is thrown away first), so
// both sides do one breadth-first pass and one walk from the goal back to the start per
// search: ours over bit masks of the grid's rows and a grid of labels with a border, Boost's
// over an adjacency list of the grid's eight-neighbour steps. What each knows of the grid is
// made once, as long as the map does not change (Boost's graph, our row masks), and the maps
// and buffers are kept between searches. Both build the path in the same container. The paths differ only where several
// shortest ones exist.
//
// Also reported: the search after a change of the map (our masks made again), and twenty goals
// from one start, which share one flood.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/visitors.hpp>
#include <boost/property_map/property_map.hpp>
#include <vector>

#include "bench/support/ratios.h"
#include "game/zeda/path_search.h"
#include "game/zeda/way_map.h"

namespace bench_path_search {

using tovek::harvora::WayMap;
using Cell = WayMap::NodeIndex;

struct Scene {
    WayMap map;
    Cell start;
    Cell goal;
    bool reachable;
};

void block(WayMap& map, int column, int row) { map.add_rect(map.cell_to_point(column, row), {0, 0}); }

Scene open_field() {
    Scene scene{WayMap(), Cell(0, 0), Cell(32, 40), true};
    scene.map.init(800, 600, 25, 15);
    return scene;
}

// Walls down every fourth column, each with one gap, at the top and the bottom in turn.
Scene maze() {
    Scene scene = open_field();
    bool gap_at_top = false;
    for (int column = 2; column < 32; column += 4) {
        for (int row = 0; row < 41; ++row)
            if (row != (gap_at_top ? 0 : 40)) block(scene.map, column, row);
        gap_at_top = !gap_at_top;
    }
    return scene;
}

// The goal in the middle of a ring of blocked cells.
Scene walled_in() {
    Scene scene = open_field();
    scene.goal = Cell(16, 20);
    scene.reachable = false;
    for (int column = 15; column <= 17; ++column)
        for (int row = 19; row <= 21; ++row)
            if (column != 16 || row != 20) block(scene.map, column, row);
    return scene;
}

Scene make(int which) { return which == 0 ? open_field() : which == 1 ? maze() : walled_in(); }

void BM_FindPath(benchmark::State& state, int which) {
    Scene scene = make(which);
    tovek::harvora::WayPath path;
    for (auto _ : state) {
        scene.map.flood().invalidate();
        const bool found = tovek::harvora::find_path(path, scene.map, scene.start, scene.goal);
        benchmark::DoNotOptimize(found);
        if (found != scene.reachable) state.SkipWithError("the search answered wrongly");
    }
    state.counters["cells"] = static_cast<double>(path.size());
    state.SetItemsProcessed(state.iterations());
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;

void BM_BoostBfs(benchmark::State& state, int which) {
    const Scene scene = make(which);
    const int columns = scene.map.columns();
    const int rows = scene.map.rows();
    const auto index = [columns](int column, int row) { return static_cast<std::size_t>(row * columns + column); };
    Graph graph(static_cast<std::size_t>(columns * rows));
    const int steps[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (scene.map.is_passable(column, row))
                for (const auto& step : steps)
                    if (scene.map.is_passable(column + step[0], row + step[1]))
                        boost::add_edge(index(column, row), index(column + step[0], row + step[1]), graph);

    std::vector<std::size_t> predecessors(boost::num_vertices(graph));
    std::vector<boost::default_color_type> colours(boost::num_vertices(graph));
    const std::size_t source = index(scene.start.column, scene.start.row);
    const std::size_t target = index(scene.goal.column, scene.goal.row);
    tovek::harvora::WayPath path;
    for (auto _ : state) {
        for (std::size_t v = 0; v < predecessors.size(); ++v) predecessors[v] = v;
        boost::breadth_first_search(
            graph, source,
            boost::visitor(boost::make_bfs_visitor(boost::record_predecessors(
                               boost::make_iterator_property_map(predecessors.begin(), boost::get(boost::vertex_index, graph)),
                               boost::on_tree_edge())))
                .color_map(boost::make_iterator_property_map(colours.begin(), boost::get(boost::vertex_index, graph))));
        path.clear();
        std::size_t v = target;
        if (v == source || predecessors[v] != v) {
            for (;;) {
                path.push_front(Cell(static_cast<int>(v % columns), static_cast<int>(v / columns)));
                if (v == source) break;
                v = predecessors[v];
            }
        }
        benchmark::DoNotOptimize(path.size());
        if (!path.empty() != scene.reachable) state.SkipWithError("the search answered wrongly");
    }
    state.counters["cells"] = static_cast<double>(path.size());
    state.SetItemsProcessed(state.iterations());
}

// The same after a change of the map: the search first notes the map's free cells again.
void BM_FindPathMapChanged(benchmark::State& state, int which) {
    Scene scene = make(which);
    tovek::harvora::WayPath path;
    for (auto _ : state) {
        scene.map.flood().invalidate_all();
        benchmark::DoNotOptimize(tovek::harvora::find_path(path, scene.map, scene.start, scene.goal));
    }
    state.SetItemsProcessed(state.iterations());
}

// Twenty goals from one start: the first search floods, the others read the same flood.
void BM_FindPathSharedFlood(benchmark::State& state) {
    Scene scene = maze();
    tovek::harvora::WayPath path;
    for (auto _ : state) {
        scene.map.flood().invalidate();
        for (int i = 0; i < 20; ++i) {
            const bool found = tovek::harvora::find_path(path, scene.map, scene.start, Cell(32, i * 2));
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

BENCHMARK_CAPTURE(BM_FindPath, empty, 0);
BENCHMARK_CAPTURE(BM_BoostBfs, empty, 0);
BENCHMARK_CAPTURE(BM_FindPath, maze, 1);
BENCHMARK_CAPTURE(BM_BoostBfs, maze, 1);
BENCHMARK_CAPTURE(BM_FindPath, unreachable, 2);
BENCHMARK_CAPTURE(BM_BoostBfs, unreachable, 2);
BENCHMARK_CAPTURE(BM_FindPathMapChanged, empty, 0);
BENCHMARK_CAPTURE(BM_FindPathMapChanged, maze, 1);
BENCHMARK(BM_FindPathSharedFlood);

const bool ratios =
    benchsupport::Compare("find_path, open field, vs Boost BFS", "BM_FindPath/empty", "BM_BoostBfs/empty",
                          "items_per_second") &&
    benchsupport::Compare("find_path, maze, vs Boost BFS", "BM_FindPath/maze", "BM_BoostBfs/maze", "items_per_second") &&
    benchsupport::Compare("find_path, walled-in goal, vs Boost BFS", "BM_FindPath/unreachable",
                          "BM_BoostBfs/unreachable", "items_per_second") &&
    benchsupport::Note("BM_BoostBfs", "Boost's graph of the grid is built once, as our row masks are; maps are reused");

}  // namespace bench_path_search
