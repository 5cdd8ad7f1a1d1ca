#!/usr/bin/env python3
"""Prints reference Authorization values from botocore's own Signature Version 4 signer for the cases the
signing test checks. Run it again after changing a case and paste its output into the table of sigv4_test.cc."""
import datetime
import hashlib
from unittest import mock

import botocore.auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

WHEN = datetime.datetime(2026, 12, 16, 23, 59, 59)
CASES = [
    # name, method, url, payload, content type, access key, secret
    ("get content key", "GET", "https://acct0123.r2.cloudflarestorage.com/bkt/content/sha256%3Aab", b"", None,
     "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"),
    ("put with content type", "PUT", "https://acct0123.r2.cloudflarestorage.com/bkt/manifests/m3", b"hello",
     "application/octet-stream", "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"),
    ("list second page", "GET",
     "https://acct0123.r2.cloudflarestorage.com/bkt/?continuation-token=a%2Fb%2Bc%3D&list-type=2", b"", None,
     "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"),
    ("head on loopback port with blank and utf-8", "HEAD",
     "http://127.0.0.1:9000/velmora-test/notes/a%20b%C3%A9.md", b"", None, "test", "secret"),
    ("delete with a secret longer than 60 bytes", "DELETE",
     "https://acct0123.r2.cloudflarestorage.com/bkt/x", b"", None, "AKID", "s" * 70),
]

for name, method, url, payload, content_type, access, secret in CASES:
    headers = {"x-amz-content-sha256": hashlib.sha256(payload).hexdigest()}
    if content_type:
        headers["Content-Type"] = content_type
    request = AWSRequest(method=method, url=url, data=payload, headers=headers)
    with mock.patch.object(botocore.auth, "get_current_datetime", return_value=WHEN):
        botocore.auth.S3SigV4Auth(Credentials(access, secret), "s3", "auto").add_auth(request)
    print(f'{{"{name}", "{request.headers["Authorization"]}"}},')
