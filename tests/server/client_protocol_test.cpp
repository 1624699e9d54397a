// The game's own request code (serial queue, tickets, HTTP client) against
// the real server process: login, a check-out, a ping, a replayed ticket and
// the shutdown signal, exactly as the pages will send them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ostrakit/game/game.h"
#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/ticketHash.h"

// The clock is read once, so the stored and the returned time cannot differ. A null pointer skips
// the store.
time_t game_time(time_t *outT) {
    time_t now = time(nullptr);
    if (outT != nullptr) {
        *outT = now;
    }
    return now;
}

namespace {

// A failed ASSERT leaves this helper alone: the caller carries on, with the failure already
// recorded.
void writeFile(const std::string &inPath, const std::string &inText) {
    FILE *file = fopen(inPath.c_str(), "wb");
    ASSERT_NE(file, nullptr) << inPath;
    fwrite(inText.data(), 1, inText.size(), file);
    fclose(file);
}

// Lays out one element as a folder with info.txt and a state folder 0. mkdir makes a single level,
// so houseObjects must exist before the call. For ID 20 the info line reads: 20 "wife".
void makeObject(const std::string &inRoot, int inID, const std::string &inName,
                const std::string &inProperties) {
    std::string folder = inRoot + "/houseObjects/" + inName;
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/0").c_str(), 0700);
    writeFile(folder + "/info.txt", std::to_string(inID) + " \"" + inName + "\"");
    writeFile(folder + "/0/properties.txt", inProperties);
    // A real 1 x 1 picture: the server reads elements with the game's loaders.
    static const unsigned char kPicture[] = {0, 0, 2, 0, 0, 0,  0, 0,  0,  0,   0,
                                             0, 1, 0, 1, 0, 32, 8, 40, 80, 120, 255};
    // The length is passed because the picture holds zero bytes, at which a plain C string would
    // end.
    writeFile(folder + "/0/sprite.tga", std::string((const char *)kPicture, sizeof(kPicture)));
}

// Returns what the command writes to standard output, without trailing line ends. Error output is
// not captured and the exit status is not passed on, so callers judge the text. If the pipe cannot
// be opened the result is empty.
std::string runCapture(const std::string &inCommand) {
    std::string output;
    FILE *pipe = popen(inCommand.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        output += buffer;
    }
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = -1;
    // The port in the zeroed address is 0, which asks the system to pick a free one; getsockname
    // then tells which. The socket is closed before returning so that the server can bind the same
    // port. Any failure leaves -1.
    if (fd >= 0 && bind(fd, (sockaddr *)&address, sizeof(address)) == 0 &&
        getsockname(fd, (sockaddr *)&address, &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        close(fd);
    }
    return port;
}

// The target owns its text, which must come from new[] or be null. The old text is released and a
// fresh copy takes its place.
void replaceString(char **ioTarget, const std::string &inValue) {
    delete[] * ioTarget;
    *ioTarget = stringDuplicate(inValue.c_str());
}

const char *const kSecret =
    "k3Jd8sLq0Zp2Xv7Cm4Nb9Tr1Wy6Ue5Io0Pa8Sd3Fg7Hj2Kl4Zx6Cv1Bn9Mq5We3Rt8Yu0Ii2Oo7Pp4As6Dd1Ff"
    "9Gg3Hh5Jj8Kk0Ll2Zz4Xx6Cc1Vv7Bb3Nn9Mm5Qq0Ww2Ee8Rr4Tt6Yy1Uu3Ii7Oo9Pp5Aa0Ss2Dd4Ff6Gg8Hh1Jj"
    "3Kk5Ll7Zz9Xx0Cc2Vv4Bb6Nn8Mm1Qq3Ww5Ee7Rr9Tt0Y";

// Gives each test its own folder, port and server process, while the client side runs inside the
// test process on the game's global variables. Those globals outlive a fixture, so SetUp and
// login() set them again for every test.
class ClientAgainstServer : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/bricklore-client-server-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::string elements = dir + "/gameElements";
        mkdir(elements.c_str(), 0700);
        mkdir((elements + "/houseObjects").c_str(), 0700);
        makeObject(elements, 0, "floor", "");
        makeObject(elements, 1, "wall_exterior", "permanent blocking");
        makeObject(elements, 20, "wife", "mandatory family wife");
        makeObject(elements, 21, "son", "mandatory family son");
        makeObject(elements, 22, "daughter", "mandatory family daughter");
        makeObject(elements, 999, "vault_goal", "mandatory");
        // Server and client both get their secret from this member, so a derived fixture can
        // change it for both in its constructor, which runs before SetUp.
        writeFile(dir + "/secret.ini", secret + "\n");
        port = freeLoopbackPort();
        ASSERT_GT(port, 0);
        // The hash version comes from the client's own constant, so the two sides cannot drift
        // apart here.
        writeFile(dir + "/server.conf",
                  "port = " + std::to_string(port) +
                      "\ndatabase = game.db\ngame_elements_dir = gameElements\n"
                      "shared_server_secret_file = secret.ini\nticket_hash_version = " +
                      std::to_string(ticketHashVersionNumber) + "\n");
        config = dir + "/server.conf";
        // The account is made before the server starts. The printed code is kept, because login()
        // later hands it to the client as downloadCode.
        code = runCapture(std::string(BRICKLORE_SERVER_BINARY) + " --config " + config +
                          " adduser pat1@example.org");
        ASSERT_EQ(code.size(), 19u) << code;

        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            // From here to _exit the code runs in the child. Its error output goes to a log in the
            // test folder.
            freopen((dir + "/server.log").c_str(), "w", stderr);
            execl(BRICKLORE_SERVER_BINARY, BRICKLORE_SERVER_BINARY, "--config", config.c_str(),
                  "serve", (char *)nullptr);
            // Reached only when execl fails. _exit skips the exit handlers and buffered output
            // copied from the test process, and TearDown sees 127 as a failure.
            _exit(127);
        }
        base = "http://127.0.0.1:" + std::to_string(port);
        // Wait for the listener with the game's own requests.
        resetWebRequestSerial();
        setSharedServerSecret(secret.c_str());
        webRetrySeconds = 10;
        userID = -1;
        // Up to 100 probes of at most one second each. The first answer containing "http" ends the
        // wait; if none comes, login() fails on its check for ".php".
        for (int i = 0; i < 100; i++) {
            std::string probe = base + "/reflector.php?action=reflect&email=a";
            if (fetch("GET", probe, "", 1).find("http") != std::string::npos) {
                break;
            }
        }
    }

    void TearDown() override {
        // TearDown also runs after a failed SetUp, when server may still be -1. kill with -1 would
        // signal every process this user may signal, so the test for a positive ID must stay.
        if (server > 0) {
            kill(server, SIGTERM);
            int status = 0;
            waitpid(server, &status, 0);
            // The server has to catch SIGTERM and leave with status 0; being killed by the signal
            // does not count.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        resetWebRequestSerial();
        system(("rm -rf '" + dir + "'").c_str());
    }

    // One request through the serial queue; empty when it never finished.
    std::string fetch(const char *inMethod, const std::string &inURL, const std::string &inBody,
                      int inSeconds = 10) {
        // An empty body is passed as null, which is how the GET calls go out.
        int handle = startWebRequestSerial(inMethod, inURL.c_str(),
                                           inBody.empty() ? nullptr : inBody.c_str());
        // The steady clock keeps the limit right even if the system time is changed.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds);
        std::string result;
        while (std::chrono::steady_clock::now() < deadline) {
            int state = stepWebRequestSerial(handle);
            if (state == 1) {
                // The result is a buffer this side must free, hence the copy and the delete[].
                char *body = getWebResultSerial(handle);
                result = body != nullptr ? body : "";
                delete[] body;
                break;
            }
            // A state of -1 ends the wait at once, and so does a shutdown notice; both return an
            // empty string, just like a timeout.
            if (state == -1 || getServerShutdown()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Every way out of the loop comes through here, so an unfinished request is also taken off
        // the queue.
        clearWebRequestSerial(handle);
        return result;
    }

    // Needs login() first, since it reads serverURL and userID. Each call takes a new ticket, so
    // two calls with the same action do not send the same URL.
    std::string ticketed(const std::string &inAction) {
        char *ticket = getTicketHash();
        std::string url = std::string(serverURL) + "?action=" + inAction +
                          "&user_id=" + std::to_string(userID) + "&" + ticket;
        delete[] ticket;
        return fetch("GET", url, "");
    }

    // Fills in the globals that later requests depend on, in order: the server URL, then the user
    // ID and sequence number, then the download code. The closing check_hmac shows that both sides
    // agree on them.
    void login() {
        std::string reflected =
            fetch("GET", base + "/reflector.php?action=reflect&email=pat%31%40example.org", "");
        char *trimmed = trimWhitespace(reflected.c_str());
        replaceString(&serverURL, trimmed);
        delete[] trimmed;
        ASSERT_NE(std::string(serverURL).find(".php"), std::string::npos);
        std::string user = fetch(
            "GET", std::string(serverURL) + "?action=check_user&email=pat%31%40example.org", "");
        int minVersion = 0, admin = 0;
        char word[10] = "";
        // The second and third numbers go straight into the client's globals. %9s leaves room in
        // word for the ending zero, and 5 means that every field was converted.
        ASSERT_EQ(sscanf(user.c_str(), "%d %d %d %d %9s", &minVersion, &userID,
                         &serverSequenceNumber, &admin, word),
                  5)
            << user;
        EXPECT_STREQ(word, "OK");
        EXPECT_LE(minVersion, 35);
        replaceString(&downloadCode, code);
        ASSERT_EQ(ticketed("check_hmac"), "OK");
    }

    std::string secret = kSecret;
    std::string dir, config, code, base;
    int port = 0;
    pid_t server = -1;
};

TEST_F(ClientAgainstServer, LoginCheckoutPingAndReplay) {
    login();
    SimpleVector<char *> *tokens = tokenizeString(ticketed("start_edit_house").c_str());
    // Must stay an ASSERT: the lines below read index 15 and later house[0] to house[4].
    ASSERT_EQ(tokens->size(), 16);
    EXPECT_STREQ(*tokens->getElement(15), "OK");
    std::vector<std::string> house;
    for (int i = 0; i < tokens->size(); i++) {
        house.push_back(*tokens->getElement(i));
        // The strings were copied into house, so each token is freed here and the vector itself
        // after the loop.
        delete[] * tokens->getElement(i);
    }
    delete tokens;
    EXPECT_EQ(ticketed("ping_house"), "OK");

    // POST bodies as the pages build them: the list with the ticket last,
    // the check-in with the ticket after the user id.
    char *ticket = getTicketHash();
    std::string list =
        "action=list_houses&limit=8&name_search=&user_id=" + std::to_string(userID) + "&" + ticket;
    delete[] ticket;
    EXPECT_EQ(fetch("POST", serverURL, list), "0#0\nOK");
    ticket = getTicketHash();
    // Sends the first five tokens of the check-out back unchanged, with empty lists for the rest.
    std::string checkin = "action=end_edit_house&user_id=" + std::to_string(userID) + "&" + ticket +
                          "&died=2&house_map=" + house[0] + "&vault_contents=" + house[1] +
                          "&backpack_contents=" + house[2] + "&gallery_contents=" + house[3] +
                          "&price_list=" + house[4] +
                          "&purchase_list=#&sell_list=#&self_test_move_list=#"
                          "&family_exit_paths=##";
    delete[] ticket;
    EXPECT_EQ(fetch("POST", serverURL, checkin), "OK");
    // The same ping was accepted before the check-in, so the refusal shows that the check-in ended
    // the edit.
    EXPECT_EQ(ticketed("ping_house"), "DENIED");

    // An old ticket replayed by hand is refused.
    serverSequenceNumber -= 1;
    // If the next number was 9, this ticket is made with 8, which was already used. Making it
    // moves the counter on again, so the following request is fresh.
    EXPECT_EQ(ticketed("check_hmac"), "DENIED");
    // Typed without dashes the code is the same key.
    std::string bare = code;
    // remove shifts the kept characters forward and erase cuts off the leftover tail.
    bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
    replaceString(&downloadCode, bare);
    EXPECT_EQ(ticketed("check_hmac"), "OK");
}

TEST_F(ClientAgainstServer, ShutdownReachesTheQueue) {
    login();
    // A second process changes the mode while the server keeps running; the two share the
    // configuration file. The server has to notice without a restart.
    ASSERT_EQ(system((std::string(BRICKLORE_SERVER_BINARY) + " --config " + config +
                      " setmode shutdown Maintenance")
                         .c_str()),
              0);
    // The ping gets no body, since fetch gives up once the shutdown is known.
    EXPECT_EQ(ticketed("ping_house"), "");
    EXPECT_TRUE(getServerShutdown());
    ASSERT_NE(shutdownMessage, nullptr);
    EXPECT_STREQ(shutdownMessage, "Maintenance");
}

}  // namespace

// A deployment secret may hold blanks: the game reads the whole line from
// its settings, as the server does, and its tickets are accepted.
class ClientAgainstServerBlankSecret : public ClientAgainstServer {
  protected:
    ClientAgainstServerBlankSecret() {
        // The base class has already set secret to kSecret, and SetUp has not yet written it. A
        // reader stopping at the first blank would get just "with", and its tickets would not
        // match.
        secret = std::string("with blanks ") + kSecret + "  and more";
    }
};

TEST_F(ClientAgainstServerBlankSecret, TicketsFromTheSettingsFileAreAccepted) {
    std::string settings = dir + "/settings";
    mkdir(settings.c_str(), 0700);
    writeFile(settings + "/sharedServerSecret.ini", secret + "\n");
    // The returned name is a copy to be freed, kept so that the directory can be put back for
    // later tests.
    char *previous = SettingsManager::getDirectoryName();
    SettingsManager::setDirectoryName(settings.c_str());
    setSharedServerSecret(nullptr);  // read it as the game does
    login();
    EXPECT_EQ(ticketed("check_hmac"), "OK");
    // The old directory goes back before the secret is dropped, so that the next read does not
    // look in the folder TearDown removes.
    SettingsManager::setDirectoryName(previous);
    delete[] previous;
    setSharedServerSecret(nullptr);
}
