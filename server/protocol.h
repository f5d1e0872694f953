// The workshop's two scripts: reads a request form and gives the reply text the game's client expects.
#pragma once

#include "server/accounts.h"
#include "server/store.h"

#include <functional>
#include <string>
#include <string_view>

namespace destruct::server {

class Form;

class Protocol {
  public:
    // Records an uploaded map may have: the editor's panel sends no fewer and no more.
    static constexpr std::size_t kMinUploadRecords = 51;
    static constexpr std::size_t kMaxUploadRecords = 2000;

    Protocol(Store& store, Accounts& accounts) : store_(store), accounts_(accounts) {}

    // "/databaser/userstart.php": registration and login.
    std::string userstart(std::string_view body, const std::string& address);
    // "/databaser/usercontroller.php": every other request, named by its "Asker" field.
    std::string usercontroller(std::string_view body, const std::string& address);

  private:
    // The reply for a refused login, or "" when the form's "Login" and "Password" check out.
    std::string authenticate(const Form& form, const std::string& address, std::int64_t* id);
    // The refusal when the form's login does not check out; otherwise what act answers for the account.
    std::string asAccount(const Form& form, const std::string& address,
                          const std::function<std::string(std::int64_t)>& act);
    std::string loadSlot(const Form& form, const std::string& address);
    std::string upload(const Form& form, const std::string& address);
    std::string setAvailability(const Form& form, const std::string& address);
    std::string count();
    std::string randomMap(const Form& form);
    std::string vote(const Form& form, const std::string& address);

    Store& store_;
    Accounts& accounts_;
};

// The owner's name as the random-map header carries it: the header's separators "/", "%" and "|"
// become look-alike characters so that the client's splits find the name whole.
std::string headerName(std::string_view nickname);

} // namespace destruct::server
