#include "tests/web/support/LocalTlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace {

// A P-256 key and a certificate for "127.0.0.1" signed with it, valid for a day.
void InstallSelfSignedCertificate(SSL_CTX* context) {
    // The certificate is valid from 60 s ago, which allows small clock differences, until 24 *
    // 3600 s, one day, from now.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (!key || !certificate) {
        throw std::runtime_error("key");
    }
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // The issuer name is the subject name, and the certificate is signed with its own key, making
    // it self-signed.
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());
    SSL_CTX_use_certificate(context, certificate);
    SSL_CTX_use_PrivateKey(context, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

// The issuer is set in the context because values such as "keyid" for the authority key identifier
// are taken from it.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) {
        throw std::runtime_error("extension");
    }
    // X509_add_ext stores a copy, so the local extension is freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Version 2 means an X.509 v3 certificate, which extensions require; the caller sets the issuer
// and signs.
X509* NewCertificate(EVP_PKEY* key, const char* commonName, long serial) {
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return certificate;
}

// A test authority (written to caPemPath) and a server certificate for the
// address 127.0.0.1 signed by it, so the client verifies as it would in use.
void InstallCertificateSignedByTestAuthority(SSL_CTX* context, const std::string& caPemPath) {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!caKey || !key) {
        throw std::runtime_error("key");
    }
    X509* ca = NewCertificate(caKey, "Test Authority", 1);
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    // CA:TRUE and keyCertSign let the client accept certificates signed by this one; the subject
    // key identifier added here is what the leaf's "keyid" refers to.
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    X509_sign(ca, caKey, EVP_sha256());

    X509* leaf = NewCertificate(key, "127.0.0.1", 2);
    X509_set_issuer_name(leaf, X509_get_subject_name(ca));
    AddExtension(leaf, ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(leaf, ca, NID_subject_alt_name, "IP:127.0.0.1");
    AddExtension(leaf, ca, NID_ext_key_usage, "serverAuth");
    AddExtension(leaf, ca, NID_authority_key_identifier, "keyid");
    // Signed with the authority's key, not the leaf's own, so the chain ends at the written CA
    // certificate.
    X509_sign(leaf, caKey, EVP_sha256());

    FILE* file = std::fopen(caPemPath.c_str(), "wb");
    if (!file || PEM_write_X509(file, ca) != 1) {
        throw std::runtime_error("CA file");
    }
    std::fclose(file);
    SSL_CTX_use_certificate(context, leaf);
    SSL_CTX_use_PrivateKey(context, key);
    X509_free(leaf);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
}

// The signal setting applies to the whole process, not just this server.
SSL_CTX* NewServerContext() {
    // A client that hangs up mid-write must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) {
        throw std::runtime_error("SSL_CTX_new");
    }
    return context;
}

} // namespace

LocalTlsServer::LocalTlsServer() {
    SSL_CTX* context = NewServerContext();
    m_context = context;
    InstallSelfSignedCertificate(context);
    Listen();
}

LocalTlsServer::LocalTlsServer(const std::string& caPemPath, Handler handler) : m_handler(std::move(handler)) {
    SSL_CTX* context = NewServerContext();
    m_context = context;
    InstallCertificateSignedByTestAuthority(context, caPemPath);
    Listen();
}

std::vector<std::string> LocalTlsServer::Targets() const {
    std::lock_guard lock(m_mutex);
    return m_targets;
}

// The zeroed address leaves port 0, so the kernel picks a free port; the backlog lets up to 8
// clients wait while one is served.
void LocalTlsServer::Listen() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 8) != 0) {
        throw std::runtime_error("bind/listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

LocalTlsServer::~LocalTlsServer() {
    // No connection is shut down here: a neverAnswer Serve sees m_stopping within its 200 ms tick,
    // and other reads end at the 5 s timeout.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    // Joined before the listening socket is closed and the context freed, because the acceptor
    // thread uses both.
    m_acceptor.join();
    ::close(m_listenFd);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

std::string LocalTlsServer::Url() const {
    return "https://127.0.0.1:" + std::to_string(m_port) + "/";
}

void LocalTlsServer::AcceptLoop() {
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping) {
                return;
            }
            continue;
        }
        // Counts every accepted TCP connection, including failed handshakes, while m_served counts
        // only answers that were fully written.
        ++m_connections;
        // The 5 s receive timeout bounds the handshake and the reads, so a stalled client cannot
        // block this single thread forever.
        const timeval patience{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // One connection at a time is enough here; a client that gives up ends the handshake.
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            Serve(ssl);
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ::close(fd);
    }
}

// Reads only up to the blank line; a request body is never read.
void LocalTlsServer::Serve(void* connection) {
    SSL* ssl = static_cast<SSL*>(connection);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    if (!m_handler) {
        // Content-Length 5 matches "hello", and sizeof - 1 leaves out the terminating null.
        static constexpr char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
        SSL_write(ssl, kReply, sizeof kReply - 1);
        ++m_served;
        return;
    }
    // For "GET /x HTTP/1.1" the target is "/x", the text between the first two blanks.
    const std::size_t start = request.find(' ') + 1;
    const std::string target = request.substr(start, request.find(' ', start) - start);
    {
        std::lock_guard lock(m_mutex);
        m_targets.push_back(target);
    }
    const TlsReply reply = m_handler(target);
    if (reply.neverAnswer) {
        // Silent until the client hangs up or the server stops.
        const timeval tick{0, 200 * 1000};
        ::setsockopt(SSL_get_fd(ssl), SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        while (!m_stopping) {
            // errno is cleared before each read so that an old EAGAIN is not taken for a timeout.
            errno = 0;
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got > 0) {
                continue;
            }
            const int error = SSL_get_error(ssl, got);
            // A timed-out read shows up as SSL_ERROR_WANT_READ or as a system-call error with
            // EAGAIN; both count as idle, and anything else, such as the client closing, ends the
            // wait.
            const bool timedOut = error == SSL_ERROR_WANT_READ ||
                                  (error == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK));
            if (!timedOut) {
                return;
            }
        }
        return;
    }
    // Loops because SSL_write may write part of the bytes; a failed write returns without counting
    // the reply as served.
    for (std::size_t sent = 0; sent < reply.bytes.size();) {
        const int put = SSL_write(ssl, reply.bytes.data() + sent, static_cast<int>(reply.bytes.size() - sent));
        if (put <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(put);
    }
    ++m_served;
}
