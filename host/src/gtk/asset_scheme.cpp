/*
 * Serves the app: scheme to WebKit from the carried files. Each request URI is mapped to an asset
 * path, looked up and decompressed, then answered with its content type and fixed security
 * headers, or with a plain-text 404 when any step fails.
 */
#include "gtk/asset_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "assets/asset_table.h"
#include "core/app_origin.h"
#include "core/asset_request.h"

namespace orvane::host {
namespace {

void respond(WebKitURISchemeRequest* request, int status, std::string_view contentType,
             std::string body) {
  const auto size = body.size();
  // The body moves to the heap and GBytes deletes it when its last reference goes, so the data
  // outlives this function while the stream reads it.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), size, [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream keeps its own reference to the bytes.
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  // Copied because a string_view need not end in a NUL that the C calls expect.
  const std::string type(contentType);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const std::string policy(assets::contentSecurityPolicy());
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  // no-store keeps responses out of any cache, and nosniff stops the content type being guessed
  // from the body.
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership

  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void handleRequest(WebKitURISchemeRequest* request, gpointer) {
  const auto path = assetPathForUri(webkit_uri_scheme_request_get_uri(request));
  // An unmapped URI, an unknown path and a damaged stream all end in the same 404.
  const auto* entry = path ? assets::findAsset(*path) : nullptr;
  if (entry) {
    if (auto body = assets::decompress(*entry)) {
      respond(request, 200, entry->contentType, std::move(*body));
      return;
    }
  }
  respond(request, 404, "text/plain; charset=utf-8", "not found");
}

}  // namespace

void registerAssetScheme(WebKitWebContext* context) {
  // Every app: request in this context goes to handleRequest, with no user data and no destroy
  // notify.
  webkit_web_context_register_uri_scheme(context, kAppScheme, handleRequest, nullptr, nullptr);
}

}  // namespace orvane::host
