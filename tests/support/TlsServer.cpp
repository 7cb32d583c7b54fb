#include "support/TlsServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>

namespace support {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// Adds one extension from its text form. The context names the certificate as both subject and
// issuer, as a self-signed certificate needs. X509_add_ext stores its own copy, so ours is freed
// whether or not the add worked.
bool addExtension(X509* certificate, int id, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

}

TlsServer::TlsServer(Handler handler, Connections connections)
    : m_handler(std::move(handler))
    , m_connections(connections)
{
}

TlsServer::~TlsServer()
{
    // Stopping first makes listen_after_bind return, so the join below can finish.
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool TlsServer::start()
{
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertificateDeleter> certificate(X509_new());
    if (!key || !certificate)
        return false;
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // Version 2 means X.509 v3, which the extensions need. The certificate is valid from an hour
    // back to a day ahead. Copying the subject into the issuer makes it self-signed. CA:TRUE lets
    // the PEM act as its own trust anchor, and the IP alternative name matches the host in url().
    if (X509_set_version(certificate.get(), 2) != 1
        || ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1) != 1
        || !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600)
        || !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600)
        || X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0) != 1
        || X509_set_issuer_name(certificate.get(), name) != 1
        || X509_set_pubkey(certificate.get(), key.get()) != 1
        || !addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE")
        || !addExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1")
        || X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        return false;

    BIO* pem = BIO_new(BIO_s_mem());
    if (!pem || PEM_write_bio_X509(pem, certificate.get()) != 1) {
        BIO_free(pem);
        return false;
    }
    char* data = nullptr;
    // The data pointer belongs to the BIO, so the text is copied out before BIO_free.
    const long length = BIO_get_mem_data(pem, &data);
    m_certificatePem.assign(data, static_cast<std::size_t>(length));
    BIO_free(pem);

    m_server = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
    if (!m_server->is_valid())
        return false;
    if (m_connections == Connections::Kept)
        m_server->set_keep_alive_timeout(1);
    else
        m_server->set_keep_alive_max_count(1);
    m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { m_handler(request, response); });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    // The thread holds the raw server, which m_server keeps alive until the destructor has joined.
    // The wait below means a client can connect as soon as start() returns.
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

std::string TlsServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

}
