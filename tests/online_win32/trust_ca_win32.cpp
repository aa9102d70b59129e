// Test helper: adds a test authority's certificate to, or removes it from, the trusted roots of
// the Wine prefix it runs in (the local machine's "Root" store, which lives in the prefix's
// registry). Never used outside a test prefix.
//   trust-ca add FILE.der | remove FILE.der
// Exit code 0 on success, 2 on failure.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Fail(const char* why)
{
    std::fprintf(stderr, "trust-ca: %s (error %lu)\n", why, GetLastError());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return Fail("usage: trust-ca add|remove FILE.der");
    const std::string command = argv[1];
    std::vector<BYTE> der;
    if (FILE* file = std::fopen(argv[2], "rb")) {
        BYTE chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) der.insert(der.end(), chunk, chunk + got);
        std::fclose(file);
    }
    if (der.empty()) return Fail("cannot read the certificate");
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
    if (root == nullptr) return Fail("cannot open the Root store");
    int result = 0;
    if (command == "add") {
        if (!CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                              CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
            result = Fail("cannot add the certificate");
    } else if (command == "remove") {
        // Wine's registry store keeps a deleted certificate until the key goes: the key is
        // named by the certificate's SHA-1 thumbprint, so it is removed by name as well.
        PCCERT_CONTEXT wanted =
            CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
        BYTE hash[20] = {};
        DWORD hashSize = sizeof hash;
        if (wanted == nullptr || !CertGetCertificateContextProperty(wanted, CERT_SHA1_HASH_PROP_ID, hash, &hashSize))
            return Fail("not a certificate");
        if (PCCERT_CONTEXT found =
                CertFindCertificateInStore(root, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr))
            CertDeleteCertificateFromStore(found);
        CertCloseStore(root, 0);
        std::string key = "Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
        for (BYTE b : hash) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", b);
            key += hex;
        }
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
        root = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
        PCCERT_CONTEXT still =
            root != nullptr ? CertFindCertificateInStore(root, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr)
                            : nullptr;
        if (still != nullptr) {
            CertFreeCertificateContext(still);
            result = Fail("the certificate is still trusted");
        }
        CertFreeCertificateContext(wanted);
    } else {
        result = Fail("unknown command");
    }
    if (root != nullptr) CertCloseStore(root, 0);
    return result;
}
