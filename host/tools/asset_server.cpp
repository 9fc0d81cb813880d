// Serves the generated asset table over HTTP on loopback, exactly as the host's
// scheme handler does (same table, content types and policy), so the page can be
// tested in Chromium. Test use only: binds 127.0.0.1.
//
//   orvane-asset-server [PORT]     (0 or nothing: any free port; the port is printed)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "assets/asset_table.h"

namespace {

// Loops because send may take only part of the data. MSG_NOSIGNAL keeps a closed peer from raising
// SIGPIPE, and an error simply abandons the rest.
void sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Takes the text between the first two spaces, so "GET /a.js?v=1 HTTP/1.1" gives "/a.js"; a
// request line it cannot split gives an empty path, which matches no asset.
std::string requestPath(const std::string& request) {
  // "GET /path?query HTTP/1.1"
  const auto start = request.find(' ');
  const auto end = request.find(' ', start + 1);
  if (start == std::string::npos || end == std::string::npos) return {};
  std::string path = request.substr(start + 1, end - start - 1);
  if (auto q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
  return path == "/" ? "/index.html" : path;
}

void serve(int fd) {
  std::string request;
  char buf[4096];
  // Reads until the blank line that ends the headers, or until 64 KiB have arrived, or until the
  // peer stops; any request body is not read.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.append(buf, static_cast<std::size_t>(n));
  }
  const std::string path = requestPath(request);
  const auto* entry = orvane::assets::findAsset(path);
  // A missing path and a body that fails to decompress both end as 404.
  std::optional<std::string> body = entry ? orvane::assets::decompress(*entry) : std::nullopt;
  std::string head;
  if (body) {
    head = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(entry->contentType) + "\r\n";
  } else {
    body = "not found";
    head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\n";
  }
  // Every answer carries the table's policy and no-store, and one response ends the connection.
  head += "Content-Length: " + std::to_string(body->size()) +
          "\r\nContent-Security-Policy: " + std::string(orvane::assets::contentSecurityPolicy()) +
          "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  sendAll(fd, head);
  // For HEAD, the headers, with the real Content-Length, go out without the body.
  if (request.rfind("HEAD ", 0) != 0) sendAll(fd, *body);
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  // A port that atoi cannot parse gives 0, so any free port is used.
  const int port = argc > 1 ? std::atoi(argv[1]) : 0;
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(server, 64) != 0) {
    std::perror("orvane-asset-server");
    return 1;
  }
  socklen_t len = sizeof addr;
  // Reads back the port the kernel assigned when 0 was asked for.
  getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
  std::cout << "listening on http://127.0.0.1:" << ntohs(addr.sin_port) << "/" << std::endl;
  for (;;) {
    const int client = accept(server, nullptr, nullptr);
    if (client < 0) continue;
    // Each connection gets its own detached thread; the accept loop never ends, so the server runs
    // until the process is killed.
    std::thread(serve, client).detach();
  }
}
