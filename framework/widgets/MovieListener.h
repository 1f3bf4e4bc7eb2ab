#pragma once
#include <string>

namespace Lumo {

// Told when a movie stopped playing on its own and when it sent a command.
class MovieListener {
public:
    virtual ~MovieListener() = default;
    virtual void OnMovieEnded(int id) { (void)id; }
    virtual void OnMovieCommand(int id, const std::string& command, const std::string& argument)
    {
        (void)id; (void)command; (void)argument;
    }
};

}  // namespace Lumo
